// Writing the archive of one SCCS file: the admin section, the delta
// nodes and the description, then every deltatext.
#ifndef SCCS_SCCS_EMIT_H
#define SCCS_SCCS_EMIT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sccs/sccs_history.h"

// The archive date for a delta's date field.  Two-digit years 69 to 99
// stay as written; 00 to 68 stand for 2000 to 2068 and are written with
// four digits; four-digit years are kept.
// With utc (the rcscompat setting) the local time is first converted to
// UTC (common/utcdate.h); the result keeps two digits for years 1969 to
// 1999 written with two, every other year has four.  A date that is no
// valid time is written as without utc.
std::string archive_date(std::string_view sccs_date, bool utc = false);

// The order in which the delta nodes are written: the trunk from the
// highest revision down, then every branch revision in ascending order.
// With depth_first (the rcscompat setting): from the head, a revision, the
// rest of its own list, then each of its branches in ascending order; any
// delta that this walk does not reach follows in the first order.
std::vector<std::size_t> archive_node_order(const sccs_history &hist, bool depth_first = false);

// With ctx.settings.rcscompat the header is written for CVS-style tools too: every
// branch gets a symbol, the archive says that keywords are never
// expanded, and no empty branch entry is written.
// Both return false after reporting, or false without a report when the
// output stream has failed (the caller reports the write error).
bool write_archive_header(sccs_context &ctx);
bool write_deltatexts(sccs_context &ctx);

#endif
