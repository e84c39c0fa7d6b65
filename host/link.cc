/*
 * Opens and creates files through the component-by-component walk of host/walk.h, with each
 * function handing it the flags for its case. The reason of the last refusal sits in one variable
 * shared by the whole process.
 */
#include "host/link.h"

#include "host/walk.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Only the pointer is kept, so text given to host_note_refusal must outlive every later read of
// it.
const char *last_refusal = kHostLinkRefused;

} // namespace

const char *host_link_refusal()
{
    return last_refusal;
}

void host_note_refusal(const char *why)
{
    last_refusal = why;
}

bool host_may_follow(const char *name)
{
    return host_walk_allowed(name);
}

int host_open_following(const char *name, int flags, bool *refused)
{
    return host_walk_open(name, flags, host_want::kAny, refused);
}

int host_create_exclusive(const char *name, mode_t mode, bool *refused)
{
    return host_walk_open(name, O_WRONLY | O_CREAT | O_EXCL, host_want::kAny, refused, mode);
}

std::FILE *host_fcreate_exclusive(const char *name, mode_t mode, bool *refused)
{
    std::string base;
    host_dir dir = host_walk_parent(name, &base, refused);
    if (!dir.valid())
        return nullptr;
    int fd = host_walk_open_in(dir, base, O_WRONLY | O_CREAT | O_EXCL, host_want::kAny, refused, mode);
    if (fd < 0)
        return nullptr;
    std::FILE *f = fdopen(fd, "w");
    if (!f) {
        // close and unlinkat may change errno, and the caller is to see why fdopen failed.
        int saved = errno;
        close(fd);
        unlinkat(dir.fd(), base.c_str(), 0);
        errno = saved;
    }
    return f;
}
