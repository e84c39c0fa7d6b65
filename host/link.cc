/*
 * Decides whether a symbolic link may be followed, and opens or creates files under that decision.
 * may_follow_link holds the ownership test; host_open_following applies it and then checks that
 * the opened descriptor is the examined file. host_create_exclusive opens the directory through
 * host_open_following and creates the name relative to that descriptor, and host_fcreate_exclusive
 * turns the result into a stream.
 */
#include "host/link.h"

#include "host/path.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool trusted_owner(uid_t owner)
{
    return owner == geteuid() || owner == 0;
}

// The rule for one link whose status is link; target receives the status
// of what it points to (st_ino 0 when that cannot be examined).
bool may_follow_link(const std::string &path, const struct stat &link, struct stat *target)
{
    if (stat(path.c_str(), target) != 0)
        target->st_ino = 0;
    if (trusted_owner(link.st_uid))
        return true;
    // Running as uid 1000 with a link of uid 1001, a target of 1001 passes; one of 1000, or one
    // that stat could not reach, does not.
    return target->st_ino != 0 && target->st_uid == link.st_uid;
}

int refuse(bool *refused)
{
    *refused = true;
    errno = EACCES;
    return -1;
}

} // namespace

bool host_may_follow(const char *name)
{
    std::string path = host_path(name);
    struct stat link, target;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    return may_follow_link(path, link, &target);
}

int host_open_following(const char *name, int flags, bool *refused)
{
    *refused = false;
    std::string path = host_path(name);
    struct stat link, target;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        // O_NOFOLLOW makes the open fail with ELOOP if the final component has become a link since
        // lstat, so that error counts as a refusal.
        int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno == ELOOP)
            return refuse(refused);
        return fd;
    }
    if (!may_follow_link(path, link, &target))
        return refuse(refused);
    int fd = open(path.c_str(), flags | O_CLOEXEC);
    struct stat opened;
    // open resolves the path a second time, so the result is compared with the examined target.
    // Inode numbers are unique only within one device, hence both fields.
    if (fd >= 0 &&
        (fstat(fd, &opened) != 0 || opened.st_dev != target.st_dev || opened.st_ino != target.st_ino)) {
        close(fd);
        return refuse(refused);
    }
    return fd;
}

int host_create_exclusive(const char *name, mode_t mode, bool *refused)
{
    std::string path = host_path(name);
    std::string dir = host_directory_of(path);
    std::size_t sep = path.find_last_of('/');
    std::string base = sep == std::string::npos ? path : path.substr(sep + 1);
    int dir_fd = host_open_following(dir.c_str(), O_RDONLY | O_DIRECTORY, refused);
    if (dir_fd < 0)
        return -1;
    int fd = openat(dir_fd, base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // close may change errno, and the caller needs the one from openat.
    int saved = errno;
    close(dir_fd);
    errno = saved;
    return fd;
}

std::FILE *host_fcreate_exclusive(const char *name, mode_t mode, bool *refused)
{
    int fd = host_create_exclusive(name, mode, refused);
    if (fd < 0)
        return nullptr;
    std::FILE *f = fdopen(fd, "w");
    if (!f) {
        int saved = errno;
        close(fd);
        unlink(host_path(name).c_str());
        errno = saved;
    }
    return f;
}
