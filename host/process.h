// The child-process service: starts a program from an argument vector
// (never through a command interpreter), with its standard output sent to a
// file, and waits for it.  Standard input and standard error are inherited.
#ifndef HOST_PROCESS_H
#define HOST_PROCESS_H

#include <string>
#include <vector>

// The file that a program name stands for: a name that begins with "/" or
// "\", or with a drive prefix, or that holds a separator, is used as it is
// when it exists and may be executed; a bare name is looked up along the
// directories of PATH (empty entries are passed over).  Returns the empty
// text, errno set, when nothing qualifies.
std::string host_find_program(const char *name);

// Runs argv[0] (found by host_find_program) with the arguments argv, its
// standard output going to out_name, which is created or truncated with
// mode 0666 before the file-creation mask.  Returns the child's exit status
// (0 to 255; 128 plus the signal's number when a signal ended it, as the
// shell reports), or -1 with errno set when the output file cannot be
// opened or the program cannot be started.
int host_run_redirected(const std::vector<std::string> &argv, const char *out_name);

#endif
