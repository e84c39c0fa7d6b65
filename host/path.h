// File names as they reach the file system.  Users write DOS names with
// backslashes; messages keep that spelling, and every host service turns
// the backslashes into slashes before it asks the system.
#ifndef HOST_PATH_H
#define HOST_PATH_H

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

// The name with every backslash turned into a slash.
std::string host_path(const char *name);

// What ROOTDIR puts in front of an absolute name: its value without one
// trailing separator; empty when ROOTDIR is unset, empty or the root
// directory itself (the name then stays as it is).
std::string host_root_prefix();

// Both separators of a name: the slash and the backslash.
bool host_is_separator(char c);

// A drive prefix: a letter and a colon.
bool host_has_drive(std::string_view name);

// Where the final component of a name starts: after the last separator,
// else after a drive prefix, else at the start.
std::size_t host_final_component(std::string_view name);

// The directory a name is in: the name without its final separator and
// component; "/" for a name in the root directory, "." for a bare name.
std::string host_directory_of(std::string_view name);

// Turns backslashes into slashes in place.
void host_path_fold(char *name);

// The host's limits on a name, the only ones it has: a component of at
// most host_name_max bytes, a whole path of at most host_path_max bytes
// (PATH_MAX counts the terminating NUL).
inline constexpr std::size_t host_name_max = NAME_MAX;
inline constexpr std::size_t host_path_max = PATH_MAX - 1;

// True when the host can take the name as a path: no component longer
// than host_name_max and the whole no longer than host_path_max; false
// with errno set to ENAMETOOLONG ("File name too long") otherwise.
bool host_path_fits(std::string_view name);

#endif
