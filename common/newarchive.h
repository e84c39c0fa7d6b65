// A new archive while it is written.  It is made under its temporary name
// (host/place.h) in the archive directory that find_archive opened, is
// guarded (host/guard.h) should an interrupt or a fatal error end the run,
// and is put in place under its own name only when it is whole, with its
// final mode, never over an existing file.  Nothing is done by its path
// again: a directory swapped meanwhile moves nothing.
#ifndef COMMON_NEWARCHIVE_H
#define COMMON_NEWARCHIVE_H

#include <cstdio>
#include <string>
#include <sys/types.h>

#include "host/guard.h"
#include "host/place.h"
#include "host/walk.h"

class new_archive {
public:
    new_archive() = default;
    // An archive neither put in place nor discarded is discarded.
    ~new_archive();
    new_archive(const new_archive &) = delete;
    new_archive &operator=(const new_archive &) = delete;

    // Creates the archive's temporary file in dir for the archive path
    // (its final component is the name in dir).  source_mode is the mode
    // of the file converted: the archive's read bits are at most its.
    // nullptr with errno set.
    std::FILE *create(const HostDir &dir, const std::string &path, mode_t source_mode);

    std::FILE *stream() const { return out_; }

    // Closes the stream and puts the archive in place, read-only when
    // asked.  0, or -1 with errno (EEXIST: the archive's name is taken,
    // the archive is then discarded); a failed write or close gives -1
    // with *write_failed set.
    int commit(bool read_only, bool *write_failed);

    // Closes the stream and removes the temporary file.
    void discard();

private:
    HostPlace place_;
    HostGuardedFile guard_; // the temporary name, until committed or discarded
    std::FILE *out_ = nullptr;
    mode_t mode_ = 0;
};

#endif
