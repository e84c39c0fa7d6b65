// The applied set of a revision as get works it out: the revision and its
// predecessors, then the include lists of every delta so included add
// their deltas (without those deltas' predecessors), and the exclude and
// ignore lists of the same deltas take theirs out, whichever delta named
// them.  Removed deltas are never applied.
#ifndef SCCS_SCCS_APPLIED_H
#define SCCS_SCCS_APPLIED_H

#include <vector>

#include "sccs/sccs_history.h"

struct delta_graph {
    std::vector<long> delta_of_serial;       // index into hist.deltas; -1 for none or removed
    std::vector<unsigned> pred;              // by serial, removed deltas included
    std::vector<unsigned> depth;             // by serial: the length of its chain
    std::vector<char> known;                 // by serial: a delta, removed or not, has it
    bool has_lists = false;                  // some delta has an i, x or g list
};

delta_graph make_delta_graph(const sccs_history &hist);

// The applied set of the delta with serial target (0: the empty set), by serial.
void applied_set(const sccs_history &hist, const delta_graph &g, unsigned target,
                 std::vector<char> &applied);

// The serials whose state differs between the applied sets of from and to,
// given applied, the set of from; scratch is working space.
void applied_changes(const sccs_history &hist, const delta_graph &g, unsigned from, unsigned to,
                     const std::vector<char> &applied, std::vector<char> &scratch,
                     std::vector<unsigned> &changes);

#endif
