// Symbolic links in trees that others control.  A name is followed only
// where the kernel's rule for links in shared directories would follow it:
// the link belongs to the running user (or to root, as /dev/stdin does),
// or its owner also owns the file it points to.  A link planted by another
// user towards a file that is not theirs is refused, so that nothing is
// read, written or created through it.
#ifndef HOST_LINK_H
#define HOST_LINK_H

#include <cstdio>
#include <sys/types.h>

// Why a refused link is not followed; messages put the link's name first.
constexpr char HOST_LINK_REFUSED[] = "symbolic link owned by another user than its target; not followed";

// True when name may be followed: it is no symbolic link, does not exist,
// or passes the rule above.
bool host_may_follow(const char *name);

// Opens name as open(2) does (the descriptor is not inherited), under the
// rule: a link that may not be followed gives -1 with errno EACCES and
// *refused set.  The descriptor is checked to be the file the rule was
// applied to, and a name that was no link is opened without following
// one, so a link swapped in meanwhile is refused as well.
int host_open_following(const char *name, int flags, bool *refused);

// Creates name exclusively for writing (O_CREAT|O_EXCL, never through a
// link) with mode (less the umask).  Its directory is opened first under
// the rule and the file made in the directory so opened: a directory link
// swapped in after any earlier check is not followed either.  A refused
// directory gives -1 with errno EACCES and *refused set.
int host_create_exclusive(const char *name, mode_t mode, bool *refused);

// The same as a stream for writing.  When no stream can be made of the
// new file, it is removed again; nullptr with errno set on any failure.
std::FILE *host_fcreate_exclusive(const char *name, mode_t mode, bool *refused);

#endif
