// The external difference programs of full-text mode: the text program
// (default "diff", options "-nH" or "-nh") and the binary program (default
// "diffb", option "-n").  Each runs as a child process from an argument
// vector, one at a time, its standard output sent to a temporary file.
#ifndef PVCS_PVCS_DIFF_H
#define PVCS_PVCS_DIFF_H

#include <cstdio>
#include <optional>
#include <string>

#include "pvcs/pvcs_archive.h"

// Runs the text program on the two files; with `check`, its output must be
// empty or begin with "a" or "d".  Returns its exit status (0 or 1); any
// other outcome is fatal.
int run_diff(const std::string &options, const std::string &base_file, const std::string &rev_file,
             const std::string &out_file, bool check, const std::optional<std::string> &path);

// As run_diff for the binary program, without "--" and without the check.
int run_diffb(const std::string &options, const std::string &base_file, const std::string &rev_file,
              const std::string &out_file, const std::optional<std::string> &path);

// The difference step of a revision and its base, both in temporary files:
// runs the program that fits the archive and copies its output into the
// deltatext with every "@" doubled.  Returns 0, or -1 after reporting.
int diff_step(const pvcs_archive &archive, const pvcs_revision &base, const pvcs_revision &rev, std::FILE *out);

#endif
