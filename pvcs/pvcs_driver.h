// Driver of birrow: options, the input list, and the conversion of each
// PVCS archive into an archive named after its recorded working file.
#ifndef PVCS_PVCS_DRIVER_H
#define PVCS_PVCS_DRIVER_H

#include <string>
#include <vector>

#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_settings.h"

// Reads the configuration and the options of a run (those configured for
// birrow, then the command line's) into settings, turning the quiet switch
// on first; returns the input list.
std::vector<std::string> birrow_options(pvcs_settings &settings, int argc, char **argv);

// Converts one file, reporting its own failures.  A failed conversion
// leaves no output file behind.
void pvcs_convert_file(const pvcs_settings &settings, const std::string &input_name);

// The working file recorded in the PVCS archive, in the input's directory:
// the name the archive path list places the new archive by.  False after
// reporting.
bool pvcs_working_path(const pvcs_archive &archive, const std::string &input_name, std::string &work_path);

// The whole program; returns its exit status.
int birrow_main(int argc, char **argv);

#endif
