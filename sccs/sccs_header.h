// Reading the header of an SCCS history file: the checksum line, the delta
// table, the user list, the flags and the descriptive text.  Each reader
// reports one error naming the input file and returns false at the first
// structural fault; on success the input stands at the first body line.
#ifndef SCCS_SCCS_HEADER_H
#define SCCS_SCCS_HEADER_H

#include "sccs/sccs_history.h"

bool read_checksum_line(sccs_context &ctx);
bool read_delta_table(sccs_context &ctx);
bool read_user_list(sccs_context &ctx);
bool read_flags(sccs_context &ctx);
bool read_description(sccs_context &ctx);

// Warns when the h line's value is not the sum of the bytes after it (as
// unsigned bytes, modulo 65536); the input stays where it was.
void check_checksum(sccs_context &ctx);

// All five in order, then the checksum check.
bool read_header(sccs_context &ctx);

#endif
