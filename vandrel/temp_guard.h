// Removes the temporary copy when the run is interrupted (interrupt,
// hang-up, quit, broken pipe, termination), so that a stopped conversion
// leaves the archive as it was and no temporary file behind.
#ifndef VANDREL_TEMP_GUARD_H
#define VANDREL_TEMP_GUARD_H

#include <string>

// Creates a temporary file as host_temp_create does and guards it, with
// the guarded signals held back meanwhile, so that no interrupt can come
// between the two.  Returns the descriptor, or -1 with errno set.
int temp_guard_create(const char *prefix, const char *dir, std::string *name);

// Names the temporary file to remove on a signal (installs the handlers on
// first use).  A name longer than the host allows is not guarded (no file
// can have it).
void temp_guard_hold(const char *name);
// The temporary file is gone or has been renamed: nothing to remove.
void temp_guard_release();
// Renames the guarded temporary file over target and releases the guard,
// with the guarded signals held back meanwhile: an interrupt then finds
// either the temporary file still guarded or the rename done.  A failed
// rename leaves the temporary file.  Returns host_rename's result.
int temp_guard_rename(const char *temp, const char *target);

#endif
