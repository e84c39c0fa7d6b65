// Names from a tree that others may control, resolved one component at a
// time.  Each directory on the way is opened without following a link,
// relative to the one before, so a directory swapped or a link planted
// after an earlier step cannot move the rest of the name.  A symbolic link
// on the way (the last component included) is followed only by the rule:
//
//  - a link in the tree (the current directory and below) whose target
//    stays in the tree is followed when the running user or root owns it,
//    or when its owner also owns what it leads to;
//  - a link in the tree whose target leaves it (an absolute target, or
//    ".." past the top of the tree) is followed only when the running user
//    owns it, and never when that user is root: a tree extracted by root
//    owns its planted links as root;
//  - a link outside the tree is followed when the running user or root
//    owns it, or when its owner also owns what it leads to (the system's
//    own links, such as /dev/stdin, serve).
//
// ".." written in the name itself is the user's and may leave the tree.
// Descriptors are never inherited by child programs; failures give -1
// (or an invalid host_dir) with errno set, and *refused is set when the
// rule refused a link (errno EACCES).
#ifndef HOST_WALK_H
#define HOST_WALK_H

#include <string>
#include <sys/types.h>

// What the final object must be.  A regular file is checked before it is
// opened, so that a FIFO, a device or a socket is never opened at all: a
// directory gives EISDIR, anything else EINVAL.
enum class host_want { kAny, kRegular, kDirectory };

// A directory reached by a walk, open by descriptor, with where it lies
// relative to the tree (walks that continue from it apply the rule from
// there).  Owns its descriptor.
class host_dir {
public:
    host_dir() = default;
    host_dir(int fd, bool in_tree, int depth) : fd_(fd), in_tree_(in_tree), depth_(depth) { }
    ~host_dir();
    host_dir(host_dir &&other) noexcept;
    host_dir &operator=(host_dir &&other) noexcept;
    host_dir(const host_dir &) = delete;
    host_dir &operator=(const host_dir &) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool in_tree() const { return in_tree_; }
    // Levels below the top of the tree (0 outside it).
    int depth() const { return depth_; }
    // Another host_dir for the same directory (a new descriptor).
    host_dir duplicate() const;

private:
    int fd_ = -1;
    bool in_tree_ = true;
    int depth_ = 0;
};

// Opens name with open(2) flags under the rule.  With O_CREAT the final
// component is created in the directory reached (never through a link:
// a link there is followed only to a file that exists).  mode applies to
// a new file (less the umask).
int host_walk_open(const char *name, int flags, host_want want, bool *refused, mode_t mode = 0666);

// The same, for a name below dir (it may have several components).
int host_walk_open_in(const host_dir &dir, const std::string &name, int flags, host_want want, bool *refused,
                      mode_t mode = 0666);

// Opens the directory name under the rule.
host_dir host_walk_dir(const char *name, bool *refused);
host_dir host_walk_dir_in(const host_dir &dir, const std::string &name, bool *refused);

// Opens the directory that holds name's final component and stores that
// component (not resolved yet) in *base.  A name whose final component is
// empty, "." or ".." has no such directory: EISDIR.
host_dir host_walk_parent(const char *name, std::string *base, bool *refused);

// True when name may be opened under the rule: every link on the way
// passes it (a name that does not exist passes as far as it exists).
bool host_walk_allowed(const char *name);

#endif
