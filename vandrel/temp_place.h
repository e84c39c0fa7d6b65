// Where the temporary copy of an archive is made: the archive's own
// directory when it may be read and written (so that the rename stays on
// one file system), else TMPDIR, else /tmp under ROOTDIR, else the current
// directory.
#ifndef VANDREL_TEMP_PLACE_H
#define VANDREL_TEMP_PLACE_H

#include <string>

#include "host/walk.h"

struct temp_place {
    host_dir dir; // open, or invalid when no directory qualifies
    std::string name; // the directory's name, for messages
};

// The first usable directory for the temporary file of the archive named
// archive in the directory open as archive_dir.
temp_place temp_directory(const host_dir &archive_dir, const std::string &archive);

#endif
