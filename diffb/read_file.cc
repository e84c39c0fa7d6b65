#include "diffb/read_file.h"

#include <cerrno>

bool file_bytes::load(const char *name, std::string &error)
{
    HostWholeFile::Result result = file_.load(name);
    if (result == HostWholeFile::kLoaded)
        return true;
    int saved = errno;
    error = std::string(result == HostWholeFile::kOpenFailed ? "cannot open " : "cannot read ") + name;
    errno = saved;
    return false;
}
