// The applied set of a revision as get works it out: the revision and its
// predecessors, then the include lists of every delta so included add
// their deltas (without those deltas' predecessors), and the exclude and
// ignore lists of the same deltas take theirs out, whichever delta named
// them.  Removed deltas are never applied.
//
// Only the deltas that some list names can differ from the chain, so two
// sets differ by the deltas on the way between the two revisions through
// the tree of predecessors, and by named deltas that the lists treat
// otherwise: the cost of a change follows the way and the lists, not the
// number of deltas.
#ifndef SCCS_SCCS_APPLIED_H
#define SCCS_SCCS_APPLIED_H

#include <vector>

#include "sccs/sccs_history.h"

struct delta_graph {
    std::vector<char> exists; // by serial: a delta that is not removed
    std::vector<char> known; // by serial: a delta, removed or not
    std::vector<unsigned> pred; // by serial, through removed deltas too
    std::vector<unsigned> depth; // by serial: the length of its chain
    std::vector<unsigned> enter, leave; // by serial: its span in a walk of the tree
    std::vector<const sccs_lists *> lists; // of the deltas that have them, newest first
    std::vector<unsigned> named; // every serial a list names, once
    std::vector<char> is_named; // by serial
    std::vector<char> marks; // by serial: working space of one set
};

delta_graph make_delta_graph(const sccs_history &hist);

// The applied set of the delta with serial target, by serial.
void applied_set(delta_graph &g, unsigned target, std::vector<char> &applied);

// The serials whose state differs between applied, the set of from, and
// the set of to.
void applied_changes(delta_graph &g, unsigned from, unsigned to, const std::vector<char> &applied,
                     std::vector<unsigned> &changes);

#endif
