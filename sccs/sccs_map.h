// Revision mapping: gives every SCCS delta its archive revision number.
// Trunk-only histories keep their numbers; otherwise branches are
// renumbered into nested archive branches.  Histories whose shape the
// archive cannot hold correctly are refused before anything is written.
#ifndef SCCS_SCCS_MAP_H
#define SCCS_SCCS_MAP_H

#include <cstddef>
#include <vector>

#include "sccs/sccs_history.h"

// Drops the removed deltas from the table (into hist.removed), then fills
// rcs_rev of every delta; false after reporting an error naming the
// input file.  With ctx.settings.verbose the mapping is described on standard error.
bool map_revisions(sccs_context &ctx);

// Index (into hist.deltas) of the delta with each serial; -1 for none.
std::vector<long> index_serials(const sccs_history &hist);

// Indexes of the children of every delta (the deltas whose predecessor it
// is), in table order, by serial.
std::vector<std::vector<std::size_t>> children_by_serial(const sccs_history &hist);

#endif
