// Whole-file input and output and the facts of a name the tests look at.
#ifndef TESTING_FILES_H
#define TESTING_FILES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rcs_testing {

// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::string &path);

// The same as bytes.
std::vector<unsigned char> read_bytes(const std::string &path);

// Replaces the file's contents with bytes; false when that fails.
bool write_file(const std::string &path, std::string_view bytes);
bool write_file(const std::string &path, const std::vector<unsigned char> &bytes);

// Writes a shell script (bytes) and makes it executable; false on failure.
bool write_script(const std::string &path, std::string_view text);

// Whether the name exists (following symbolic links).
bool file_exists(const std::string &path);

// The permission bits of the name (07777), 0 when it does not exist.
unsigned file_mode(const std::string &path);

// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> list_dir(const std::string &path);

// Makes the directory path and any missing ones above it (mode 0755), one
// component at a time, so that path may be longer than the system takes
// in one name.  False when one cannot be made.
bool make_dirs(const std::string &path);

// Sets the permission bits of the name (following symbolic links).
bool set_mode(const std::string &path, unsigned mode);

// Makes name a symbolic link to target.
bool make_link(const std::string &target, const std::string &name);

// Clears every write bit of path and of everything below it (symbolic
// links left as they are).
bool take_write_away(const std::string &path);

// Gives path and everything below it to uid and gid; symbolic links
// themselves, not what they point to.
bool give_tree(const std::string &path, unsigned uid, unsigned gid);

// Makes a tree of directories below base whose relative name has exactly
// length characters (components of 99 letters, the last one shorter) and
// returns that name; the empty text when it cannot be made.
std::string make_deep_dir(const std::string &base, std::size_t length);

} // namespace rcs_testing

#endif
