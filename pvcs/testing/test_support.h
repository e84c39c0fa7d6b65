// Helpers of the converter's tests: scratch directories, inputs made from
// bytes, running a program with its output captured, reading files.
#ifndef PVCS_TESTING_TEST_SUPPORT_H
#define PVCS_TESTING_TEST_SUPPORT_H

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pvcs_testing {

// A fresh directory under /tmp, removed with everything in it.
struct temp_dir {
  std::string path;
  temp_dir() {
    char name[] = "/tmp/birrow-test-XXXXXX";
    if (::mkdtemp(name)) path = name;
  }
  ~temp_dir() {
    if (path.empty()) return;
    ::nftw(
        path.c_str(),
        [](const char *p, const struct stat *, int, struct FTW *) {
          ::chmod(p, 0700);
          return ::remove(p);
        },
        16, FTW_DEPTH | FTW_PHYS);
  }
  std::string operator/(const std::string &name) const { return path + "/" + name; }
};

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool file_exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Names in a directory, "." and ".." left out.
inline std::vector<std::string> list_dir(const std::string &path) {
  std::vector<std::string> names;
  if (DIR *d = ::opendir(path.c_str())) {
    while (struct dirent *e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

struct run_result {
  int status = -1;
  std::string out, err;
};

// Runs argv in dir with exactly the environment env, capturing standard
// output and standard error.
inline run_result run_program(const std::vector<std::string> &argv, const std::string &dir,
                              const std::vector<std::string> &env) {
  run_result r;
  char out_name[] = "/tmp/birrow-out-XXXXXX", err_name[] = "/tmp/birrow-err-XXXXXX";
  int out = ::mkstemp(out_name), err = ::mkstemp(err_name);
  std::vector<char *> args, envp;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir(dir.c_str()) == 0) ::execve(args[0], args.data(), envp.data());
    ::_exit(126);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::close(out);
  ::close(err);
  r.out = read_file(out_name);
  r.err = read_file(err_name);
  ::unlink(out_name);
  ::unlink(err_name);
  return r;
}

inline bool write_script(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  return ::chmod(path.c_str(), 0755) == 0;
}

}  // namespace pvcs_testing

#endif
