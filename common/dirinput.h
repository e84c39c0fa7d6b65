// Directory names among a converter's inputs: as the SCCS commands take
// them, a directory stands for the histories it holds.
#ifndef COMMON_DIRINPUT_H
#define COMMON_DIRINPUT_H

#include <functional>
#include <string>
#include <vector>

// Whether the file of that name (its final component given apart) is an
// input of the converter's kind; a file that cannot be read is none.
using input_test = std::function<bool(const std::string &path, const std::string &base)>;

// Replaces every name in inputs that is a directory by the names of the
// files in it that is_input takes, "DIR/NAME" in byte order of NAME; other
// files in it are left out without a word, and an empty directory gives
// no name.  A directory that cannot be read is handed to unreadable and
// gives no name either.
void expand_directories(std::vector<std::string> &inputs, const input_test &is_input,
                        const std::function<void(const std::string &dir)> &unreadable);

// The first n bytes of a regular file (a link followed only under the
// rule of host/link.h); shorter when the file is, empty when it cannot be
// opened: what the converters' input tests look at.
std::string input_leading_bytes(const std::string &path, std::size_t n);

#endif
