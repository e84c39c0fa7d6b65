// Whole-file input for the difference program.
#ifndef DIFFB_READ_FILE_H
#define DIFFB_READ_FILE_H

#include <string>
#include <vector>

// Reads the named file into bytes.  On failure returns false and leaves
// in `error` the message text, "cannot open %s" or "cannot read %s", with
// errno set.
bool read_whole_file(const char *name, std::vector<unsigned char> &bytes, std::string &error);

#endif
