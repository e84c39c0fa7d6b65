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

#include "common/archpath.h"
#include "host/guard.h"
#include "host/place.h"
#include "host/walk.h"

// A program's messages about its new archives, each with "%s" for the
// archive's path.
struct archive_messages {
    const char *exists; // the archive, or its temporary file, is there already
    const char *busy; // another run is writing it now
    const char *cannot_open; // followed by the system's reason
    const char *no_place; // "%s": the working file; null when the search said it all
};

// The life of a new archive: placed by the archive path list, created
// exclusively under its temporary name and guarded, written, then put in
// place (read-only when asked) or discarded.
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
    std::FILE *create(const host_dir &dir, const std::string &path, mode_t source_mode);

    std::FILE *stream() const { return out_; }
    // The archive's path, once placed.
    const std::string &path() const { return path_; }

    // Places the archive of the working file work (find_archive, with the
    // lock asked) and creates it there; nullptr after reporting in the
    // program's words.
    std::FILE *place(archive_lock lock, const std::string &work, mode_t source_mode,
                     const archive_messages &say);

    // commit, reporting a failure in the program's words; true when the
    // archive is in place.
    bool put_in_place(bool read_only, const archive_messages &say);

    // Closes the stream and puts the archive in place, read-only when
    // asked.  0, or -1 with errno (EEXIST: the archive's name is taken,
    // the archive is then discarded); a failed write or close gives -1
    // with *write_failed set.
    int commit(bool read_only, bool *write_failed);

    // Closes the stream and removes the temporary file.
    void discard();

private:
    host_place place_;
    host_guarded_file guard_; // the temporary name, until committed or discarded
    std::FILE *out_ = nullptr;
    mode_t mode_ = 0;
    std::string path_;
};

#endif
