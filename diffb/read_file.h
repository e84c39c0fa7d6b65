// Whole-file input for the difference program (host/whole_file.h): a
// regular file is mapped into memory, anything else is read.
#ifndef DIFFB_READ_FILE_H
#define DIFFB_READ_FILE_H

#include <string>

#include "diffb/hunk.h"
#include "host/whole_file.h"

class file_bytes {
public:
    file_bytes() = default;
    file_bytes(const file_bytes &) = delete;
    file_bytes &operator=(const file_bytes &) = delete;

    // Reads the named file.  On failure returns false and leaves in `error`
    // the message text, "cannot open %s" or "cannot read %s", with errno set.
    bool load(const char *name, std::string &error);

    byte_view bytes() const { return byte_view(file_.data(), file_.size()); }

private:
    host_whole_file file_;
};

#endif
