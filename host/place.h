// A new file put in place only when it is whole.  It is written under a
// temporary name in the directory of its final name (that name with
// ".partial" after it, cut to the host's longest name), made with only
// its owner's write permission and held with a lock while written.  A
// run killed meanwhile leaves at most that file, and the next run knows
// it for a stale one (the running user's, unlocked, with that mode and
// one name) and removes it.  Only when the file is whole does it get its
// mode and then its final name, exclusively: a file that exists there is
// never replaced.  Every step is taken relative to the directory opened
// once, never by its path again.
#ifndef HOST_PLACE_H
#define HOST_PLACE_H

#include "host/walk.h"

#include <string>
#include <sys/types.h>

constexpr char kHostPartialSuffix[] = ".partial";

class host_place {
public:
    host_place() = default;
    // A file created and neither committed nor discarded is discarded.
    ~host_place();
    host_place(const host_place &) = delete;
    host_place &operator=(const host_place &) = delete;

    // Creates the temporary file in dir for the final name base, after
    // removing a stale one.  Returns a descriptor open for reading and
    // writing that the caller owns (the place keeps a lock of its own);
    // -1 with errno set (EBUSY: another run is writing that archive now;
    // EEXIST: a temporary file of that name that is not stale is there).
    int create(const host_dir &dir, const std::string &base);

    // Gives the whole file mode (the permission bits only) and its final
    // name.  -1 with errno set (EEXIST: the final name exists already;
    // ESTALE: the temporary name no longer stands for the file written);
    // the temporary file is then still there for discard.
    int commit(mode_t mode);

    // Removes the temporary file (the one made here, not a file put in
    // its place meanwhile).
    void discard();

    bool active() const { return lock_fd_ >= 0; }
    int dir_fd() const { return dir_.fd(); }
    const std::string &temp_name() const { return temp_; }

private:
    void release();

    host_dir dir_;
    std::string base_;
    std::string temp_;
    int lock_fd_ = -1;
};

// The temporary name for the final name base.
std::string host_partial_name(const std::string &base);

// Removes the stale temporary file temp in dir: 0 when none is left, -1
// with errno EBUSY when another run holds it, EEXIST when it is no
// temporary file of ours.
int host_remove_stale(const host_dir &dir, const std::string &temp);

// The permission bits that a file made from source may have: each class
// of users (owner, group, others) that may not read source gets no access.
mode_t host_source_limit(mode_t source);

// mode less the process's file mode creation mask.
mode_t host_creation_mode(mode_t mode);

#endif
