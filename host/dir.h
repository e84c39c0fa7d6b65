// Directory listings.
#ifndef HOST_DIR_H
#define HOST_DIR_H

#include <string>
#include <vector>

// The names in a directory, "." and ".." left out, in byte order.  false
// (errno set) when the directory cannot be read; a link on the way that
// the rule of host/walk.h refuses gives EACCES.
bool host_dir_entries(const char *dir, std::vector<std::string> &names);
// The same for the directory open on dir_fd (which stays open).
bool host_dir_entries_at(int dir_fd, std::vector<std::string> &names);

#endif
