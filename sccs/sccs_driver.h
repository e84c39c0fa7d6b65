// The tolmach program: options, the input list, and the conversion of one
// SCCS history file after the other into new archives.
#ifndef SCCS_SCCS_DRIVER_H
#define SCCS_SCCS_DRIVER_H

// Runs the program; returns the exit status (0 when no error was reported).
int tolmach_run(int argc, char **argv);

#endif
