// Where archives live: the archive path list parsed from rcspath values,
// the search for an existing archive of a working file or a directory that
// can take a new one (created when missing), which hands the chosen path
// to the caller.  The comment leader of a new archive is in leader.h.
#ifndef COMMON_ARCHPATH_H
#define COMMON_ARCHPATH_H

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/walk.h"

// One rcspath entry.  Texts keep their case and have '/' for '\\';
// empty texts are absent pieces.
struct path_entry {
    std::string dir_prefix;
    bool dir_code = false; // %d: the working file's directory goes here
    std::string dir_suffix;
    std::string file_prefix;
    bool file_code = false; // %f: the working file's base name goes here
    std::string file_suffix;
};

using path_list = std::vector<path_entry>;

// Parses an rcspath value; source names the file (or "rcspath" for the
// environment) in the warning about a second %d or %f.
path_list path_list_parse(const char *source, const char *value);

// The archive path list of the run, built by the configuration start-up.
const path_list &archive_path_list();
void set_archive_path_list(path_list list);

// An existing archive that find_archive opened, for the caller that asked
// for it; closed (its sharing and lock dropped) when the holder goes.
struct archive_stream_closer {
    void operator()(std::FILE *in) const { std::fclose(in); }
};
using archive_stream = std::unique_ptr<std::FILE, archive_stream_closer>;

// Builds the path for one entry into path.  With create, returns 1 only
// when the entry's directory allows writing (making it when missing);
// without, 1.  A path that the host cannot take (host_path_fits) gives the
// error "Path to RCS directory too long" and -1 (no directory is made for
// it).
// With create, the directory is opened once under the link rule and, when
// dir is given, kept there for the new archive.
int build_archive_path(const path_entry &entry, const char *work_name, std::string *path, int create,
                       host_dir *dir = nullptr);

// Creates one directory level; 1 when it now exists and allows writing
// (with the note "Creating directory \"%s\""), else 0.
int make_archive_dir(const char *dir);

// What find_archive found for a working file.
enum class archive_search {
    kFailed, // neither an archive nor a place for one (reported, a path
    // too long for the host included)
    kExists, // an archive: its path in *path, open in *existing when asked for
    kCreatable, // no archive: a new one can be created at *path
};
// kHold: an existing archive is held with deny-all sharing and a byte lock.
enum class archive_lock { kNone, kHold };

// path receives the path of the archive looked at last; for creatable,
// dir (when given) the archive's directory, opened once: the new archive
// is made in it, never by the path again.  For exists, existing (when
// given) receives the archive, open and held as lock asks; without it the
// archive is closed again at once.
archive_search find_archive(archive_lock lock, const char *work_name, std::string *path,
                            host_dir *dir = nullptr, archive_stream *existing = nullptr);

#endif
