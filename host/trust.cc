#include "host/trust.h"

#include "host/link.h"
#include "host/path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the open file may not steer the run, or nullptr when it may.
const char *distrust(const struct stat &st, host_config_kind kind)
{
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (kind == host_config_kind::system)
        return nullptr;
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return "owned by another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return "writable by others";
    return nullptr;
}

} // namespace

std::FILE *host_open_config(const char *name, host_config_kind kind, std::string *why)
{
    why->clear();
    // Not waiting for a writer: a FIFO is refused below, not read.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK;
    bool refused = false;
    int fd = kind == host_config_kind::system ? open(host_path(name).c_str(), kFlags | O_CLOEXEC)
                                              : host_open_following(name, kFlags, &refused);
    if (refused)
        *why = HOST_LINK_REFUSED;
    if (fd < 0)
        return nullptr;
    struct stat st;
    bool examined = fstat(fd, &st) == 0;
    if (examined && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR; // refused as DOS refuses to open a directory
        return nullptr;
    }
    const char *reason = examined ? distrust(st, kind) : "cannot be examined";
    std::FILE *in = nullptr;
    if (reason)
        *why = reason;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        in = fdopen(fd, "r");
    if (!in) {
        int saved = errno;
        close(fd);
        errno = reason ? EACCES : saved;
    }
    return in;
}
