// File names as they reach the file system.  On this host a backslash is
// an ordinary character of a name; users (and the DOS files they made)
// write DOS names with backslashes.  A name is read literally first: a
// name that exists as written is used as written, and only a name that
// does not has its backslashes turned into slashes.  That is decided once,
// where a name comes in (the command line, a list file, a setting); names
// read from directories are always literal.  From there on a name is the
// host's: the services below use it as it is, and '/' alone separates its
// components.
#ifndef HOST_PATH_H
#define HOST_PATH_H

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

// The name as the system takes it: as it is (an empty text for nullptr).
std::string host_path(const char *name);

// A name as a user wrote it, in the host's spelling: as written when
// something of that name exists (a link included), else with every
// backslash turned into a slash.
std::string host_name_as_given(std::string_view name);
// The same in place (the name keeps its length).
void host_take_as_given(char *name);

// The DOS spelling of a name or pattern read from a configuration or an
// archive: every backslash turned into a slash.
std::string host_dos_path(std::string_view name);

// What ROOTDIR puts in front of an absolute name: its value without one
// trailing separator; empty when ROOTDIR is unset, empty or the root
// directory itself (the name then stays as it is).
std::string host_root_prefix();

// The separator of the host's names: the slash.
bool host_is_separator(char c);

// A drive prefix: a letter and a colon.
bool host_has_drive(std::string_view name);

// Where the final component of a name starts: after the last slash, else
// after a drive prefix, else at the start.
std::size_t host_final_component(std::string_view name);
// The final component itself.
std::string host_base_name(std::string_view name);

// The same for a DOS name recorded in a file (a PVCS working-file name):
// after the last slash or backslash, else after a drive prefix.
std::size_t host_dos_final_component(std::string_view name);

// The directory a name is in: the name without its final separator and
// component; "/" for a name in the root directory, "." for a bare name.
std::string host_directory_of(std::string_view name);

// The host's limits on a name, the only ones it has: a component of at
// most kHostNameMax bytes, a whole path of at most kHostPathMax bytes
// (PATH_MAX counts the terminating NUL).
inline constexpr std::size_t kHostNameMax = NAME_MAX;
inline constexpr std::size_t kHostPathMax = PATH_MAX - 1;

// True when the host can take the name as a path: no component longer
// than kHostNameMax and the whole no longer than kHostPathMax; false
// with errno set to ENAMETOOLONG ("File name too long") otherwise.
bool host_path_fits(std::string_view name);

#endif
