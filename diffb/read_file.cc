#include "diffb/read_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE *f) const { std::fclose(f); }
};

}  // namespace

bool read_whole_file(const char *name, std::vector<unsigned char> &bytes, std::string &error) {
  bytes.clear();
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(name, "rb"));
  if (!f) {
    error = std::string("cannot open ") + name;
    return false;
  }
  struct stat st;
  std::size_t chunk = 1 << 16;
  if (fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    chunk = static_cast<std::size_t>(st.st_size) + 1;  // one read, then the end
  for (;;) {
    std::size_t have = bytes.size();
    bytes.resize(have + chunk);
    std::size_t got = std::fread(bytes.data() + have, 1, chunk, f.get());
    bytes.resize(have + got);
    if (got < chunk) break;
    chunk = std::max<std::size_t>(chunk, bytes.size());
  }
  if (std::ferror(f.get())) {
    int saved = errno;
    error = std::string("cannot read ") + name;
    errno = saved;
    return false;
  }
  return true;
}
