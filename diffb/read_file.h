// Whole-file input for the difference program: a regular file is mapped
// into memory, anything else is read.
#ifndef DIFFB_READ_FILE_H
#define DIFFB_READ_FILE_H

#include <cstddef>
#include <string>
#include <vector>

#include "diffb/hunk.h"

class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;
    ~FileBytes();

    // Reads the named file.  On failure returns false and leaves in `error`
    // the message text, "cannot open %s" or "cannot read %s", with errno set.
    bool load(const char *name, std::string &error);

    ByteView bytes() const { return mapped_ != nullptr ? ByteView(mapped_, size_) : ByteView(read_); }

private:
    const unsigned char *mapped_ = nullptr;
    std::size_t size_ = 0;
    std::vector<unsigned char> read_;
};

#endif
