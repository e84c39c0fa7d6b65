// File names as they reach the file system.  Users write DOS names with
// backslashes; messages keep that spelling, and every host service turns
// the backslashes into slashes before it asks the system.
#ifndef HOST_PATH_H
#define HOST_PATH_H

#include <string>

// The name with every backslash turned into a slash.
std::string host_path(const char *name);

// What ROOTDIR puts in front of an absolute name: its value without one
// trailing separator; empty when ROOTDIR is unset, empty or the root
// directory itself (the name then stays as it is).
std::string host_root_prefix();

// Turns backslashes into slashes in place.
void host_path_fold(char *name);

#endif
