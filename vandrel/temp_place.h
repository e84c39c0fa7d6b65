// Where the temporary copy of an archive is made: the archive's own
// directory when it may be read and written (so that the rename stays on
// one file system), else TMPDIR, else /tmp under ROOTDIR, else the current
// directory.
#ifndef VANDREL_TEMP_PLACE_H
#define VANDREL_TEMP_PLACE_H

#include <string>

// The first usable directory for the temporary file, or the empty text
// when none qualifies.
std::string temp_directory(const std::string &archive);

#endif
