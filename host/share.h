// Opening files with DOS sharing modes, and DOS byte-range locks.
//
// Sharing modes and byte locks are advisory: every run of our programs that
// opens a file through host_open or locks a range through host_lock respects
// the others; programs that ignore these services are not held back.  Both
// are kept as open-file-description locks, so they end when the last
// descriptor of the open is closed (fclose of a stream made with fdopen
// included).  Descriptors are never inherited by child programs.
//
// Failures return -1 with errno set; a sharing conflict or a range locked by
// another open gives EBUSY (the file is in use), kept apart from the EACCES
// of a file that may not be opened at all.  The check of an open against
// the others and the holding of its own sharing are one step among our
// programs: of two opens that race, exactly one gets the file.
#ifndef HOST_SHARE_H
#define HOST_SHARE_H

#include <sys/stat.h>
#include <sys/types.h>

enum host_share {
    kHostDenyNone, // others may read and write
    kHostDenyWrite, // others may read, not write
    kHostDenyRead, // others may write, not read
    kHostDenyAll, // others may neither read nor write
};

// Opens name (backslashes become slashes) with the open(2) flags given
// (O_RDONLY, O_WRONLY or O_RDWR, optionally O_CREAT, O_EXCL, O_TRUNC,
// O_APPEND) and the sharing mode.  The open is refused with EBUSY when it
// conflicts with an open of another program: writing while another open
// denies writing, reading while another denies reading, or denying what
// another open already does.  O_TRUNC is applied only once the sharing
// check has passed.  Returns the descriptor or -1.
int host_open(const char *name, int flags, host_share share, mode_t mode = 0666);

// As host_open, for a file that must be a regular file: the open does not
// wait (a FIFO without a writer would hold it), and a directory (EISDIR)
// or anything else that is no regular file (EINVAL) is refused, as
// host_keep_regular says.  st receives the file's status.
int host_open_regular(const char *name, int flags, host_share share, struct stat *st);

// DOS byte-range locks: untyped and exclusive, and possible on a descriptor
// open for reading only.  A range locked through one open cannot be locked
// through another.  length must be positive.
int host_lock(int fd, off_t offset, off_t length);
int host_unlock(int fd, off_t offset, off_t length);

// 0 when no other open holds a lock overlapping the range, -1 with EBUSY
// when one does (or with the errno of a failed query).
int host_lock_query(int fd, off_t offset, off_t length);

#endif
