// Sharing modes and byte locks kept as open-file-description locks.
//
// A byte lock placed through a descriptor that allows writing is an fcntl
// write lock.  A descriptor open for reading only can take read locks only,
// which do not exclude each other; such a lock is placed and then checked
// for any other open's lock on the same range, and withdrawn when one is
// there.
//
// Checking and holding are one step among our programs: both run under a
// short exclusive flock on the open (the gate), so of two opens that race
// exactly one sees the other's markers and is refused; without the gate
// both could see each other and both withdraw.  The gate is taken without
// blocking and retried for a bounded time, so a file that some other
// program keeps flock-ed is refused as in use instead of holding the run.
//
// Sharing is recorded as locks on four marker bytes far beyond any real
// file length: one each for "open for reading", "open for writing",
// "denies reading" and "denies writing".  An open holds the markers that
// describe it and is refused when another open holds a marker it conflicts
// with.
#include "host/share.h"

#include "host/file.h"
#include "host/path.h"
#include "host/walk.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr off_t kMarkerBase = INT64_MAX - 16;
enum share_marker { kReading, kWriting, kDenyRead, kDenyWrite };

// How long an open waits for the gate: tries a millisecond apart.
constexpr int kGateTries = 2000;

// Errors of file systems that keep no locks at all.
bool locks_unsupported(int err)
{
    return err == EINVAL || err == ENOLCK || err == ENOSYS || err == EOPNOTSUPP;
}

// The gate around a check-and-hold.  Where flock is not kept at all the
// check goes on without it, as sharing is advisory; so it does where flock
// is emulated by a whole-file lock that a read-only descriptor cannot
// take (EBADF, as NFS clients do).
class share_gate {
public:
    explicit share_gate(int fd) : fd_(fd)
    {
        const struct timespec pause = {0, 1000 * 1000};
        for (int tries = 0; tries < kGateTries; ++tries) {
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                open_ = locks_unsupported(errno) || errno == EBADF;
                return;
            }
            nanosleep(&pause, nullptr);
        }
        open_ = false;
        errno = EBUSY;
    }
    ~share_gate()
    {
        if (held_) {
            int saved = errno;
            flock(fd_, LOCK_UN);
            errno = saved;
        }
    }
    share_gate(const share_gate &) = delete;
    share_gate &operator=(const share_gate &) = delete;

    // False when the check cannot be made (errno set).
    bool passed() const { return held_ || open_; }

private:
    int fd_;
    bool held_ = false;
    bool open_ = false;
};

bool fd_writable(int fd)
{
    int fl = fcntl(fd, F_GETFL);
    return fl >= 0 && (fl & O_ACCMODE) != O_RDONLY;
}

bool fd_readable(int fd)
{
    int fl = fcntl(fd, F_GETFL);
    return fl >= 0 && (fl & O_ACCMODE) != O_WRONLY;
}

struct flock range(short type, off_t offset, off_t length)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = length;
    fl.l_pid = 0;
    return fl;
}

// 1 when another open holds a lock overlapping the range, 0 when none
// does, -1 when the query fails.
int held_by_other(int fd, off_t offset, off_t length)
{
    struct flock fl = range(F_WRLCK, offset, length);
    if (fcntl(fd, F_OFD_GETLK, &fl) < 0)
        return -1;
    return fl.l_type != F_UNLCK;
}

int place(int fd, short type, off_t offset, off_t length)
{
    struct flock fl = range(type, offset, length);
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return 0;
    if (errno == EAGAIN || errno == EACCES)
        errno = EBUSY;
    return -1;
}

int withdraw(int fd, off_t offset, off_t length)
{
    struct flock fl = range(F_UNLCK, offset, length);
    return fcntl(fd, F_OFD_SETLK, &fl);
}

// Marks the open as holding one marker; the marker only has to be present,
// so a read lock does when the descriptor can read.
int hold_marker(int fd, share_marker m)
{
    short type = fd_readable(fd) ? F_RDLCK : F_WRLCK;
    return place(fd, type, kMarkerBase + m, 1);
}

int marker_taken(int fd, share_marker m)
{
    return held_by_other(fd, kMarkerBase + m, 1);
}

// Checks the open's wishes against the markers of other opens.
int sharing_conflict(int fd, bool reads, bool writes, host_share share)
{
    bool deny_read = share == kHostDenyRead || share == kHostDenyAll;
    bool deny_write = share == kHostDenyWrite || share == kHostDenyAll;
    struct share_check {
        bool wanted;
        share_marker other;
    } checks[] = {
        {reads, kDenyRead},
        {writes, kDenyWrite},
        {deny_read, kReading},
        {deny_write, kWriting},
    };
    for (const share_check &c : checks) {
        if (!c.wanted)
            continue;
        int r = marker_taken(fd, c.other);
        if (r != 0)
            return r;
    }
    return 0;
}

int take_sharing(int fd, bool reads, bool writes, host_share share)
{
    bool deny_read = share == kHostDenyRead || share == kHostDenyAll;
    bool deny_write = share == kHostDenyWrite || share == kHostDenyAll;
    struct share_hold {
        bool wanted;
        share_marker mine;
    } holds[] = {
        {reads, kReading},
        {writes, kWriting},
        {deny_read, kDenyRead},
        {deny_write, kDenyWrite},
    };
    share_gate gate(fd);
    if (!gate.passed())
        return -1;
    // Check, hold, and check again: under the gate no other open of ours
    // can come between, and the second check still catches an open of a
    // program that does not take the gate.
    int r = sharing_conflict(fd, reads, writes, share);
    for (const share_hold &h : holds)
        if (r == 0 && h.wanted && hold_marker(fd, h.mine) < 0)
            r = -1;
    if (r == 0)
        r = sharing_conflict(fd, reads, writes, share);
    if (r > 0)
        errno = EBUSY;
    else if (r < 0 && locks_unsupported(errno))
        return 0; // sharing is advisory: where no lock is kept, none applies
    return r == 0 ? 0 : -1;
}

// Opens name under the link rule of host/walk.h, the final object of the
// kind wanted, then takes the sharing.
int open_sharing(const char *name, int flags, host_share share, mode_t mode, host_want want)
{
    int acc = flags & O_ACCMODE;
    bool reads = acc != O_WRONLY;
    bool writes = acc != O_RDONLY;
    // A write-only open reads too where permissions allow, so that its
    // sharing markers can be read locks that do not exclude each other.
    int base = flags & ~O_TRUNC;
    int fd = -1;
    bool refused = false;
    if (acc == O_WRONLY)
        fd = host_walk_open(name, (base & ~O_ACCMODE) | O_RDWR, want, &refused, mode);
    if (fd < 0 && !refused)
        fd = host_walk_open(name, base, want, &refused, mode);
    if (fd < 0)
        return -1;
    if (take_sharing(fd, reads, writes, share) < 0 || ((flags & O_TRUNC) && writes && ftruncate(fd, 0) < 0)) {
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

} // namespace

int host_open(const char *name, int flags, host_share share, mode_t mode)
{
    return open_sharing(name, flags, share, mode, host_want::kAny);
}

int host_lock(int fd, off_t offset, off_t length)
{
    if (offset < 0 || length <= 0 || offset > kMarkerBase - length) {
        errno = EINVAL;
        return -1;
    }
    if (fd_writable(fd))
        return place(fd, F_WRLCK, offset, length);
    share_gate gate(fd);
    if (!gate.passed())
        return -1;
    if (place(fd, F_RDLCK, offset, length) < 0)
        return -1;
    int r = held_by_other(fd, offset, length);
    if (r == 0)
        return 0;
    int saved = r > 0 ? EBUSY : errno;
    withdraw(fd, offset, length);
    errno = saved;
    return -1;
}

int host_unlock(int fd, off_t offset, off_t length)
{
    if (offset < 0 || length <= 0 || offset > kMarkerBase - length) {
        errno = EINVAL;
        return -1;
    }
    return withdraw(fd, offset, length);
}

int host_lock_query(int fd, off_t offset, off_t length)
{
    if (offset < 0 || length <= 0 || offset > kMarkerBase - length) {
        errno = EINVAL;
        return -1;
    }
    int r = held_by_other(fd, offset, length);
    if (r > 0)
        errno = EBUSY;
    return r == 0 ? 0 : -1;
}

int host_open_regular(const char *name, int flags, host_share share, struct stat *st)
{
    return host_keep_regular(open_sharing(name, flags | O_NONBLOCK, share, 0666, host_want::kRegular), st);
}
