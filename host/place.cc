#include "host/place.h"

#include "host/file.h"
#include "host/path.h"
#include "host/signals.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode of a temporary file while it is written: its mark.
constexpr mode_t kWritingMode = 0200;

bool stale(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == kWritingMode &&
        st.st_nlink == 1;
}

// Locks without waiting; a file system that keeps no locks lets it pass.
int try_lock(int fd)
{
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno == EWOULDBLOCK) {
        errno = EBUSY;
        return -1;
    }
    return 0;
}

} // namespace

std::string host_partial_name(const std::string &base)
{
    std::size_t keep = kHostNameMax - (sizeof kHostPartialSuffix - 1);
    return base.substr(0, keep) + kHostPartialSuffix;
}

int host_remove_stale(const host_dir &dir, const std::string &temp)
{
    struct stat st;
    if (fstatat(dir.fd(), temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : -1;
    if (!stale(st)) {
        errno = EEXIST;
        return -1;
    }
    int fd = openat(dir.fd(), temp.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    int result = 0;
    struct stat open;
    if (fstat(fd, &open) != 0 || !host_same_file(open, st) || !stale(open)) {
        errno = EEXIST;
        result = -1;
    } else if (try_lock(fd) != 0) {
        result = -1;
    } else if (host_still_named(dir.fd(), temp.c_str(), fd) && unlinkat(dir.fd(), temp.c_str(), 0) != 0) {
        result = errno == ENOENT ? 0 : -1;
    }
    int saved = errno;
    close(fd);
    errno = saved;
    return result;
}

mode_t host_source_limit(mode_t source)
{
    mode_t limit = 0;
    for (mode_t read : {mode_t(0400), mode_t(0040), mode_t(0004)})
        if (source & read)
            limit |= read | read >> 1 | read >> 2;
    return limit;
}

mode_t host_creation_mode(mode_t mode)
{
    mode_t mask = umask(022);
    umask(mask);
    return mode & ~mask & 0777;
}

host_place::~host_place()
{
    if (active())
        discard();
}

int host_place::create(const host_dir &dir, const std::string &base)
{
    if (active())
        discard();
    std::string temp = host_partial_name(base);
    if (host_remove_stale(dir, temp) != 0)
        return -1;
    int fd = openat(dir.fd(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kWritingMode);
    if (fd < 0)
        return -1;
    // The mode is set on the descriptor: the creation mask may have left
    // the mark without its bit.
    int lock = -1;
    if (fchmod(fd, kWritingMode) != 0 || try_lock(fd) != 0 || (lock = fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) {
        int saved = errno;
        unlinkat(dir.fd(), temp.c_str(), 0);
        close(fd);
        errno = saved;
        return -1;
    }
    dir_ = dir.duplicate();
    base_ = base;
    temp_ = temp;
    lock_fd_ = lock;
    return fd;
}

int host_place::commit(mode_t mode)
{
    if (!active()) {
        errno = EBADF;
        return -1;
    }
    host_signals_held held;
    // The temporary name must still be this file: what the directory's
    // owner put there instead is not given the archive's name.
    if (!host_still_named(dir_.fd(), temp_.c_str(), lock_fd_)) {
        errno = ESTALE;
        return -1;
    }
    if (fchmod(lock_fd_, mode & 0777) != 0)
        return -1;
    int r = renameat2(dir_.fd(), temp_.c_str(), dir_.fd(), base_.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the exclusive rename: a second name made
        // exclusively, then the first one dropped.
        r = linkat(dir_.fd(), temp_.c_str(), dir_.fd(), base_.c_str(), 0);
        if (r == 0)
            unlinkat(dir_.fd(), temp_.c_str(), 0);
    }
    if (r != 0) {
        int saved = errno;
        fchmod(lock_fd_, kWritingMode);
        errno = saved;
        return -1;
    }
    release();
    return 0;
}

void host_place::discard()
{
    if (!active())
        return;
    host_signals_held held;
    if (host_still_named(dir_.fd(), temp_.c_str(), lock_fd_))
        unlinkat(dir_.fd(), temp_.c_str(), 0);
    release();
}

void host_place::release()
{
    close(lock_fd_);
    lock_fd_ = -1;
    dir_ = host_dir();
}
