// Temporary files of one conversion: full revision texts and difference
// program output.  Each is created exclusively by the host's temporary-name
// service in the temporary directory opened once for the run, and
// guarded there (host/guard.h), so that no way out of the program (error,
// fatal error, interrupt) leaves one behind; the files of a run that was
// killed are removed by the next (host/temp_run.h).
#ifndef PVCS_PVCS_TEMP_H
#define PVCS_PVCS_TEMP_H

#include <string>

// Creates a new empty temporary file with the prefix "p1" and stores its
// name.  Returns 0, or -1 with errno set.
int pvcs_temp_create(std::string &name);

// Deletes the file (when the name is not empty), drops its registration and
// clears the name.
void pvcs_temp_remove(std::string &name);

#endif
