// The external difference programs of full-text mode: the text program
// (default "diff", options "-nH" or "-nh") and the binary program (default
// "diffb", option "-n").  Each runs as a child process from an argument
// vector, one at a time, its standard output sent to a temporary file.
//
// A program that cannot be started at all is fatal ("\"diff\" command
// interrupted or failed", with the name of the program tried in the
// quotes): no later file could be compared either.  A program that ran and failed, or whose output is no
// edit script between the two texts, fails the file being converted.
#ifndef PVCS_PVCS_DIFF_H
#define PVCS_PVCS_DIFF_H

#include <cstdio>
#include <optional>
#include <string>

#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_input.h"

// The difference step of a revision and its base, both in temporary files:
// runs the program that fits the archive and copies its output into the
// deltatext with every "@" doubled, checking it as it goes (see
// pvcs_script_check.h).  The programs and their options come from the
// run's settings in in.  Returns 0, or -1 after reporting.
int diff_step(const pvcs_input &in, const pvcs_archive &archive, const pvcs_revision &base,
              const pvcs_revision &rev, std::FILE *out);

#endif
