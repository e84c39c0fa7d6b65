// Driver of birrow: options, the input list, and the conversion of each
// PVCS archive into an archive named after its recorded working file.
#ifndef PVCS_PVCS_DRIVER_H
#define PVCS_PVCS_DRIVER_H

#include <cstdio>
#include <string>

#include "host/walk.h"
#include <vector>

#include "common/config.h"
#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_settings.h"

// Reads the options into settings (turning the quiet switch on first):
// those configured for birrow (configured, may be null), then the command
// line's.  Returns the input list: names from -F list files, then the
// command-line names.
std::vector<std::string> pvcs_parse_options(pvcs_settings &settings, const option_list *configured, int argc,
                                            char **argv);

// Writes the usage line, runs the per-file clean-up and exits with 1.
[[noreturn]] void pvcs_usage();

// Converts one file, reporting its own failures.  A failed conversion
// leaves no output file behind.
void pvcs_convert_file(const pvcs_settings &settings, const std::string &input_name);

// The path of the new archive for the working file recorded in the PVCS
// archive, placed by the archive path list relative to the input's
// directory.  Returns 0 with the name set (and the archive's directory,
// opened once, in *dir when given), or -1 after reporting.
int pvcs_output_name(const pvcs_archive &archive, const std::string &input_name, std::string &output_name,
                     HostDir *dir = nullptr);

// The whole program; returns its exit status.
int birrow_main(int argc, char **argv);

#endif
