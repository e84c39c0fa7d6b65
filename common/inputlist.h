// The input list of a converter run: the names read from -F list files,
// then the names from the command line.
#ifndef COMMON_INPUTLIST_H
#define COMMON_INPUTLIST_H

#include "host/path.h"

#include <cstddef>
#include <string>
#include <vector>

// The -F names in the order of the options.
using list_files = std::vector<std::string>;

// Longest list-file line kept as a name: the host opens no longer path.
// A longer line is reported (an error) and gives no name; only so much of
// it is held, however long it runs.
inline constexpr std::size_t kListLineMax = kHostPathMax;

// Names from the list files first (one per line, as written, blanks
// around them removed; in a list that holds a NUL byte, each name ends at
// a NUL and is taken exactly as written), then the command-line names, which keep their case
// (names are case-sensitive on this host) and get '/' for '\\' in place.  A
// list file that cannot be opened draws the
// warning "File does not exist; ignoring input file %s"; one that another
// user owns or may write (standard input aside) is not read either.
std::vector<std::string> build_input_list(const list_files &lists, int argc, char **argv);

// Releases the list-file list.
void free_list_files(list_files &lists);

#endif
