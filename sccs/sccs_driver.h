// The tolmach program: its options, its input list, and the conversion of
// one SCCS history file after the other into new archives.
#ifndef SCCS_SCCS_DRIVER_H
#define SCCS_SCCS_DRIVER_H

#include <string>
#include <vector>

#include "sccs/sccs_settings.h"

// Reads the configuration and the options of a run (those configured for
// tolmach, then the command line's) into settings; returns the input list.
std::vector<std::string> tolmach_options(sccs_settings &settings, int argc, char **argv);

// Runs the program; returns the exit status (0 when no error was reported).
int tolmach_run(int argc, char **argv);

#endif
