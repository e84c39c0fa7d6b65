// Symbolic links in trees that others control.  A name is resolved one
// component at a time (host/walk.h), and a link on the way is followed
// only by the rule written there: within the current directory's tree a
// link leads out of it only when it is the running user's own (never when
// that user is root), and any link that its owner planted towards a file
// that is not theirs is refused, so that nothing is read, written or
// created through it.
#ifndef HOST_LINK_H
#define HOST_LINK_H

#include <cstdio>
#include <sys/types.h>

// Why a refused link is not followed; messages put the name first.
constexpr char kHostLinkRefused[] = "symbolic link owned by another user than its target; not followed";
constexpr char kHostLinkLeaves[] = "symbolic link leads out of the current directory; not followed";

// The reason of the last refusal (one of the two above).
const char *host_link_refusal();
void host_note_refusal(const char *why);

// True when name may be followed: every link on the way passes the rule
// (a name that does not exist passes as far as it exists).
bool host_may_follow(const char *name);

// Opens name as open(2) does (the descriptor is not inherited), under the
// rule: a link that may not be followed gives -1 with errno EACCES and
// *refused set.
int host_open_following(const char *name, int flags, bool *refused);

// Creates name exclusively for writing (O_CREAT|O_EXCL, never through a
// link) with mode (less the umask), in its directory reached under the
// rule.  A refused link gives -1 with errno EACCES and *refused set.
int host_create_exclusive(const char *name, mode_t mode, bool *refused);

// The same as a stream for writing.  When no stream can be made of the
// new file, it is removed again; nullptr with errno set on any failure.
std::FILE *host_fcreate_exclusive(const char *name, mode_t mode, bool *refused);

#endif
