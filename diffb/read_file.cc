/*
 * Loads a whole file and words the failure message.
 */
#include "diffb/read_file.h"

#include <cerrno>

bool file_bytes::load(const char *name, std::string &error)
{
    host_whole_file::load_result result = file_.load(name);
    if (result == host_whole_file::kLoaded)
        return true;
    // Building the message may allocate and change errno.
    int saved = errno;
    error = std::string(result == host_whole_file::kOpenFailed ? "cannot open " : "cannot read ") + name;
    errno = saved;
    return false;
}
