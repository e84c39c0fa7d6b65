// Diagnostics of the converters: every message, the error and warning
// counts behind the exit status, the abort path, and memory routines that
// make exhaustion fatal.  All output goes to one stream: standard error,
// unless diag_set_stream chose another.
#ifndef COMMON_DIAG_H
#define COMMON_DIAG_H

#include <cstddef>
#include <cstdio>

#define DIAG_PRINTF(f, a) __attribute__((format(printf, f, a)))

// The stream every message goes to; nullptr gives standard error back.
void diag_set_stream(std::FILE *stream);
std::FILE *diag_stream();

// Program name carried by every prefixed message ("tolmach", "birrow").
void diag_set_program(const char *name);
const char *diag_program();

// with_system: when non-zero and errno is non-zero, ": <system text>" is
// added after the message (": error N" when the text is empty).
void diag_error(int with_system, const char *fmt, ...) DIAG_PRINTF(2, 3);
void diag_warning(int with_system, const char *fmt, ...) DIAG_PRINTF(2, 3);
[[noreturn]] void diag_fatal(int status, int with_system, const char *fmt, ...) DIAG_PRINTF(3, 4);
void diag_note(int with_system, const char *fmt, ...) DIAG_PRINTF(2, 3);
void diag_system(const char *fmt, ...) DIAG_PRINTF(1, 2);
void diag_config_warning(const char *fmt, ...) DIAG_PRINTF(1, 2);
void diag_flush(std::FILE *stream);

// The abort path of diag_fatal writes "%s aborted\n", runs this hook (the
// removal of the registered files, installed by catch_interrupts) and exits.
void diag_set_abort_hook(void (*hook)());

int diag_error_count();
int diag_warning_count();
void diag_set_quiet(bool quiet);
bool diag_quiet();

#endif
