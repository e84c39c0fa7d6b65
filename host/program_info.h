// The two options every program of the package answers the way this
// host's programs do: "--help" (the usage and one line per option, on
// standard output) and "--version" (the program, the package and its
// version).  They are looked for among the leading option arguments,
// before the first name and before "--"; an option's value is always
// attached to its letter, so a whole argument "--help" is never a value.
#ifndef HOST_PROGRAM_INFO_H
#define HOST_PROGRAM_INFO_H

#include <cstdio>

// When argv asks for help or the version, writes the answer to out and
// returns the exit status (0, or 1 after "PROGRAM: write error: TEXT" on
// standard error when out cannot take it); otherwise returns -1.
int host_program_info(int argc, char **argv, const char *program, const char *help, std::FILE *out);

// "PROGRAM (PACKAGE) VERSION\n".
void host_print_version(const char *program, std::FILE *out);

#endif
