// Removes the temporary copy when the run is interrupted (interrupt,
// hang-up, quit, broken pipe, termination), so that a stopped conversion
// leaves the archive as it was and no temporary file behind.  The copy is
// named in a directory open on a descriptor, and removed there.
#ifndef VANDREL_TEMP_GUARD_H
#define VANDREL_TEMP_GUARD_H

#include <string>

// Creates a temporary file in the directory open on dir_fd as
// host_temp_create_in does and guards it, with the guarded signals held
// back meanwhile, so that no interrupt can come between the two.  Returns
// the descriptor, or -1 with errno set.
int temp_guard_create(int dir_fd, const char *prefix, std::string *name);

// Names the temporary file to remove on a signal (installs the handlers on
// first use).  A name longer than the host allows is not guarded (no file
// can have it).
void temp_guard_hold(int dir_fd, const char *name);
// The temporary file is gone or has been renamed: nothing to remove.
void temp_guard_release();
// Renames the guarded temporary file over target in the directory open on
// dir_fd and releases the guard, with the guarded signals held back
// meanwhile: an interrupt then finds either the temporary file still
// guarded or the rename done.  A failed rename leaves the temporary file.
// Returns renameat's result.
int temp_guard_rename(int temp_dir_fd, const char *temp, int dir_fd, const char *target);

#endif
