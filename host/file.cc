/*
 * Wraps the POSIX file calls so that callers get -1, false or an empty result with errno telling
 * why. The calls that take a plain name send it through host_path first, while the _at calls hand
 * their name unchanged to the kernel, relative to an open directory. Opening an input chains three
 * steps, each passing a failure on: the walk opens the descriptor, host_keep_regular vets it and
 * host_fdopen turns it into a stream.
 */
#include "host/file.h"

#include "host/walk.h"
#include "host/path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

bool host_exists(const char *name)
{
    struct stat st;
    return stat(host_path(name).c_str(), &st) == 0;
}

bool host_is_dir(const char *name)
{
    struct stat st;
    return stat(host_path(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Starting from F_OK, which is zero, kHostExists alone asks just for existence, and kHostReadOk |
// kHostWriteOk (6) becomes R_OK | W_OK.
int access_mode(int how)
{
    int mode = F_OK;
    if (how & kHostReadOk)
        mode |= R_OK;
    if (how & kHostWriteOk)
        mode |= W_OK;
    if (how & kHostExecOk)
        mode |= X_OK;
    return mode;
}

} // namespace

int host_access(const char *name, int how)
{
    return access(host_path(name).c_str(), access_mode(how));
}

int host_stat(const char *name, struct stat *st)
{
    return stat(host_path(name).c_str(), st);
}

int host_fstat(int fd, struct stat *st)
{
    return fstat(fd, st);
}

int host_keep_regular(int fd, struct stat *st)
{
    // A failed open passes straight through with its errno untouched, so the open call can be
    // nested in this one.
    if (fd < 0)
        return -1;
    int error = 0;
    if (fstat(fd, st) != 0)
        error = errno;
    else if (!S_ISREG(st->st_mode))
        error = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    // The reason is put back after close, which may set errno itself.
    if (error) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::FILE *host_fopen_input(const char *name, struct stat *st, bool *refused)
{
    // O_NONBLOCK matters for the open alone; host_keep_regular clears it before the stream reads.
    int fd = host_keep_regular(host_walk_open(name, O_RDONLY | O_NONBLOCK, host_want::kRegular, refused), st);
    return fd < 0 ? nullptr : host_fdopen(fd, "rb");
}

int host_fchmod(int fd, mode_t mode)
{
    return fchmod(fd, mode & 0777);
}

int host_fset_read_only(int fd)
{
    struct stat st;
    if (fstat(fd, &st) < 0)
        return -1;
    // A mode of 0755 becomes 0555: read and execute bits stay as they were.
    return host_fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
}

int host_mkdir(const char *name, mode_t mode)
{
    return mkdir(host_path(name).c_str(), mode & 0777);
}

int host_rename(const char *from, const char *to)
{
    return rename(host_path(from).c_str(), host_path(to).c_str());
}

int host_remove(const char *name)
{
    return unlink(host_path(name).c_str());
}

std::string host_getcwd()
{
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return buf.data();
        // The buffer doubles from 256 bytes on ERANGE. At exactly 1 MiB it still grows once more,
        // so 2 MiB is the last size tried; other errors end the loop at once.
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "";
        buf.resize(buf.size() * 2);
    }
}

int host_lstat_at(int dir, const char *name, struct stat *st)
{
    return fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW);
}

bool host_still_named(int dir, const char *name, int fd)
{
    struct stat named, open;
    // A link put in the file's place is compared by its own inode, so it does not match even when
    // it points to the open file.
    return fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
        host_same_file(named, open);
}

int host_unlink_at(int dir, const char *name)
{
    return unlinkat(dir, name, 0);
}

int host_rename_at(int from_dir, const char *from, int to_dir, const char *to)
{
    return renameat(from_dir, from, to_dir, to);
}

int host_mkdir_at(int dir, const char *name, mode_t mode)
{
    return mkdirat(dir, name, mode);
}

int host_access_dir(int dir, int how)
{
    return faccessat(dir, ".", access_mode(how), 0);
}

int host_lstat(const char *name, struct stat *st)
{
    return lstat(host_path(name).c_str(), st);
}

std::string host_realpath(const char *name)
{
    char *real = realpath(host_path(name).c_str(), nullptr);
    if (!real)
        return "";
    // realpath allocated the result, so it is copied before being freed.
    std::string resolved = real;
    std::free(real);
    return resolved;
}

int host_ftruncate(int fd, off_t length)
{
    return ftruncate(fd, length);
}

int host_fchown(int fd, uid_t uid, gid_t gid)
{
    return fchown(fd, uid, gid);
}

int host_close(int fd)
{
    return close(fd);
}

std::FILE *host_fdopen(int fd, const char *mode)
{
    std::FILE *stream = fdopen(fd, mode);
    if (!stream) {
        // The caller gave up the descriptor, so it is closed here, and errno keeps the reason
        // fdopen failed.
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return stream;
}

long host_process_id()
{
    return long(getpid());
}
