// The temporary files of a run, found again after the run was killed.  A
// run's temporary names (host/temp.h) share a prefix and the four digits
// of its process identity; while the run lives it holds a shared lock on
// the lock file PREFIXdddd.lck beside them.  A later run that can lock
// that file exclusively knows that no run of those digits lives, and
// removes the files it left: the running user's own regular files with
// one name, the prefix, those digits, a dot and three letters.
#ifndef HOST_TEMP_RUN_H
#define HOST_TEMP_RUN_H

#include "host/walk.h"

#include <string>

class host_temp_run {
public:
    // Removes what runs that ended without clean-up left in dir, then
    // marks this run's files there.
    host_temp_run(const host_dir &dir, const char *prefix);
    // Drops the mark: the lock file goes when no other run shares it.
    ~host_temp_run();
    host_temp_run(const host_temp_run &) = delete;
    host_temp_run &operator=(const host_temp_run &) = delete;

    // The lock file's name in the directory (empty when there is none),
    // for a clean-up that removes it should the run end abnormally.
    const std::string &lock_name() const { return lock_name_; }

private:
    host_dir dir_;
    std::string lock_name_;
    int lock_fd_ = -1;
};

#endif
