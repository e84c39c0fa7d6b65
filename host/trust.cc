#include "host/trust.h"

#include "host/file.h"
#include "host/link.h"
#include "host/path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the regular file may not steer the run, or nullptr when it may.
const char *distrust(const struct stat &st, host_config_kind kind)
{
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
        *why = host_link_refusal();
    if (fd < 0)
        return nullptr;
    struct stat st;
    fd = host_keep_regular(fd, &st);
    if (fd < 0) {
        // A directory is refused as DOS refuses to open one (EISDIR).
        if (errno != EISDIR) {
            *why = errno == EINVAL ? "not a regular file" : "cannot be examined";
            errno = EACCES;
        }
        return nullptr;
    }
    const char *reason = distrust(st, kind);
    std::FILE *in = reason ? nullptr : fdopen(fd, "r");
    if (!in) {
        int saved = errno;
        close(fd);
        if (reason)
            *why = reason;
        errno = reason ? EACCES : saved;
    }
    return in;
}
