// Child processes started by fork and exec, with a close-on-exec pipe that
// carries the error number back when the exec fails.
#include "host/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/path.h"

namespace {

bool executable_file(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EACCES;
        return false;
    }
    return ::access(path.c_str(), X_OK) == 0;
}

bool has_drive(const std::string &name)
{
    return name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// Caught signals go back to their default action; ignored ones stay
// ignored, as the exec would leave them.
void default_caught_signals()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction sa;
        if (::sigaction(sig, nullptr, &sa) != 0)
            continue;
        if (!(sa.sa_flags & SA_SIGINFO) && (sa.sa_handler == SIG_DFL || sa.sa_handler == SIG_IGN))
            continue;
        ::signal(sig, SIG_DFL);
    }
}

// The output file as standard output.  When the file already is
// descriptor 1 (standard output was closed), dup2 does nothing and the
// close-on-exec flag must be cleared instead.
bool redirect_stdout(int out)
{
    if (out != STDOUT_FILENO)
        return ::dup2(out, STDOUT_FILENO) >= 0;
    int flags = ::fcntl(out, F_GETFD);
    return flags >= 0 && ::fcntl(out, F_SETFD, flags & ~FD_CLOEXEC) == 0;
}

} // namespace

std::string host_find_program(const char *name)
{
    std::string given = name ? name : "";
    if (given.empty()) {
        errno = ENOENT;
        return "";
    }
    std::string path = host_name_as_given(given);
    if (has_drive(given) || path.find('/') != std::string::npos) {
        if (executable_file(path))
            return path;
        return "";
    }
    const char *env = std::getenv("PATH");
    std::string dirs = env ? env : "/bin:/usr/bin";
    int last_error = ENOENT;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t colon = dirs.find(':', start);
        if (colon == std::string::npos)
            colon = dirs.size();
        std::string dir = dirs.substr(start, colon - start);
        start = colon + 1;
        if (dir.empty())
            continue;
        std::string candidate = dir + "/" + path;
        if (executable_file(candidate))
            return candidate;
        if (errno != ENOENT && errno != ENOTDIR)
            last_error = errno;
    }
    errno = last_error;
    return "";
}

int host_run_redirected(const std::vector<std::string> &argv, const char *out_name)
{
    if (argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::string program = host_find_program(argv[0].c_str());
    if (program.empty())
        return -1;
    int out = ::open(host_path(out_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        return -1;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int saved = errno;
        ::close(out);
        errno = saved;
        return -1;
    }
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    // Signals stay blocked across the fork, so that no handler of this
    // program (which may remove its files) runs in the child before the exec.
    sigset_t all, saved_mask;
    ::sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &saved_mask);
    pid_t pid = ::fork();
    if (pid == 0) {
        // Child: only async-signal-safe calls until the exec.
        default_caught_signals();
        ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
        if (redirect_stdout(out))
            ::execv(program.c_str(), args.data());
        int error = errno;
        ssize_t ignored = ::write(report[1], &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    int saved = errno;
    ::sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
    ::close(out);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        errno = saved;
        return -1;
    }
    int exec_error = 0;
    ssize_t got;
    do
        got = ::read(report[0], &exec_error, sizeof exec_error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        errno = exec_error;
        return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}
