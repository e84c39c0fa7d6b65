// DOS file services on this host: existence and access tests, file status,
// modes as mode bits, directories, rename, delete and the current
// directory.  Every name passes through host_path (backslashes become
// slashes); failures return -1 (or false / empty) with errno set.
#ifndef HOST_FILE_H
#define HOST_FILE_H

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// Access kinds for host_access, combinable.
enum { kHostExists = 0, kHostExecOk = 1, kHostWriteOk = 2, kHostReadOk = 4 };

bool host_exists(const char *name);
bool host_is_dir(const char *name);
// 0 when every requested kind of access is allowed, -1 otherwise.
int host_access(const char *name, int how);

int host_stat(const char *name, struct stat *st);

int host_fstat(int fd, struct stat *st);

// Keeps an open descriptor only when it is a regular file: puts it back
// into blocking mode and returns it, with its status in st.  Otherwise the
// descriptor is closed and -1 returned with errno EISDIR for a directory,
// EINVAL for anything else that is no regular file.  Used on descriptors
// opened with O_NONBLOCK, so that a FIFO without a writer cannot hold the
// open and is refused instead of read.
int host_keep_regular(int fd, struct stat *st);

// Opens an input (a history or an archive to convert) for binary reading.
// Only a regular file is read: the open does not wait (a FIFO without a
// writer would hold it), a directory gives EISDIR, anything else that is
// no regular file EINVAL.  A symbolic link is followed only under the rule
// of host/link.h: otherwise nullptr with *refused set.  st receives the
// file's status.
std::FILE *host_fopen_input(const char *name, struct stat *st, bool *refused);

// Mode bits that stand for the archive, system and hidden attributes in the
// C library's mode-setting call; they have no counterpart here.
enum { kHostModeArchive = 01000, kHostModeSystem = 02000, kHostModeHidden = 04000 };

// Sets the permission bits of an open file the way the DOS mode-setting
// call does: only mode & 0777 is applied, so the archive, system and hidden
// bits (and sticky, setgid, setuid) are never set.  A mode without write
// bits makes the file read-only.  Modes are only ever set on descriptors.
int host_fchmod(int fd, mode_t mode);
// Clears every write bit of an open file, as the read-only attribute does;
// the mode is set on the descriptor, never again by name.
int host_fset_read_only(int fd);

// One directory level.
int host_mkdir(const char *name, mode_t mode = 0777);
// Renames, replacing an existing target.
int host_rename(const char *from, const char *to);
int host_remove(const char *name);

// The current directory, or the empty text (errno set).
std::string host_getcwd();

// The current directory as the directory of a descriptor-relative call.
inline constexpr int kHostCwdFd = AT_FDCWD;

// Descriptor-relative services: name is one component (or ".") in the
// directory open on dir, used as it is (no host_path, no link followed).
int host_lstat_at(int dir, const char *name, struct stat *st);
int host_unlink_at(int dir, const char *name);
int host_rename_at(int from_dir, const char *from, int to_dir, const char *to);
int host_mkdir_at(int dir, const char *name, mode_t mode = 0777);
// 0 when every requested kind of access (kHostReadOk ...) to the
// directory open on dir is allowed, -1 otherwise.
int host_access_dir(int dir, int how);

// True when the two statuses are of one file (device and inode).
inline bool host_same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
// True when name in the directory open on dir (a link not followed) still
// stands for the file open on fd.
bool host_still_named(int dir, const char *name, int fd);

// The status of the name itself, a symbolic link not followed.
int host_lstat(const char *name, struct stat *st);
// The name with every symbolic link and "." and ".." resolved, or the
// empty text (errno set).
std::string host_realpath(const char *name);

// Cuts an open file to length bytes.
int host_ftruncate(int fd, off_t length);

// Gives an open file an owner and a group (uid_t(-1) or gid_t(-1): leave
// it as it is).
int host_fchown(int fd, uid_t uid, gid_t gid);

int host_close(int fd);

// A stream over an open descriptor (mode as for fopen).  When none can be
// made the descriptor is closed and nullptr returned, errno kept.
std::FILE *host_fdopen(int fd, const char *mode);

// The identity of this process.
long host_process_id();

#endif
