// One PVCS conversion, as the driver, the tests and the fuzz target run
// it: the records read into the revision tree, then the archive written.
#ifndef PVCS_PVCS_CONVERT_H
#define PVCS_PVCS_CONVERT_H

#include <cstdio>
#include <functional>
#include <string>

#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_input.h"

// Gives the stream the archive goes to, and its name for messages, once
// the PVCS archive has been read (its recorded working file names the
// output); nullptr, after reporting, stops the conversion.
using pvcs_output_opener = std::function<std::FILE *(const pvcs_archive &archive, std::string *output_name)>;

// Reads the PVCS archive from in (with the run's settings that in holds)
// into archive and writes its conversion to the stream open_output gives.
// Without may_run_difference_program an archive that needs full texts
// fails instead.  True when the whole archive was written; false after
// reporting.
bool pvcs_convert(pvcs_input &in, pvcs_archive &archive, const pvcs_output_opener &open_output,
                  bool may_run_difference_program = true);

#endif
