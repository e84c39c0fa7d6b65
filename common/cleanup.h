// The converters' interrupt handling and clean-up, over the guarded files
// of host/guard.h.  Files registered here (a temporary file, a partly
// written output archive) are removed when an interrupt, hang-up, quit,
// broken pipe, termination or fatal error ends the run; a driver forgets a
// file once it is complete or removed by the driver itself.
#ifndef COMMON_CLEANUP_H
#define COMMON_CLEANUP_H

#include <string>

// Installs the handler (the interactive interrupt only when it was not
// ignored at start), which writes "RCS: cleaning up" unless the run is
// quiet, and makes the clean-up the abort path of diag_fatal.
void catch_interrupts();
// The signals are ignored until restore_interrupts.
void ignore_interrupts();
void restore_interrupts();

// Registers a file to be removed when the run ends abnormally.
void cleanup_register(const std::string &path);
// The same for the file name in the directory open on dir, which stays
// open while the file is registered.
void cleanup_register_at(int dir, const std::string &name);
// Forgets a registered file (it is complete, or already removed).
void cleanup_forget(const std::string &path);
void cleanup_forget_at(int dir, const std::string &name);
// Removes every registered file now and forgets them all.
void cleanup_remove_registered();

// The clean-up of the abort path: removes the registered files.  diag_fatal runs it once catch_interrupts or the
// configuration start-up has installed it.
void cleanup_on_abort();

#endif
