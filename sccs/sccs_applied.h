// The applied set of a revision as get works it out.  The deltas are taken
// newest first from the revision: a delta is reached when it lies on the
// revision's chain of predecessors or an include list counted before it
// names it; the include and exclude lists of every reached delta count,
// its ignore list only when the delta is itself applied (no exclude or
// ignore list counted before it names it).  A delta is applied when it is
// reached or included, and no counted exclude or ignore list names it.
// Removed deltas are never applied.
//
// Only the deltas that some list names can differ from the chain, and a
// list counts or not by deltas newer than its own, so the state of the
// lists is kept and changed from one revision to the next: a change costs
// the way between the two revisions through the tree of predecessors and
// the lists whose standing changes, however long or repeated the lists are.
#ifndef SCCS_SCCS_APPLIED_H
#define SCCS_SCCS_APPLIED_H

#include <vector>

#include "sccs/sccs_history.h"

// The lists of one delta, each serial once, all of known deltas.
struct delta_owner {
    unsigned serial = 0;
    std::vector<unsigned> lists[3]; // include, exclude, ignore
};

struct delta_graph {
    std::vector<char> exists; // by serial: a delta that is not removed
    std::vector<char> known; // by serial: a delta, removed or not
    std::vector<unsigned> pred; // by serial, through removed deltas too
    std::vector<unsigned> depth; // by serial: the length of its chain
    std::vector<unsigned> enter, leave; // by serial: its span in a walk of the tree
    std::vector<delta_owner> owners; // the deltas that have lists
    std::vector<long> owner_of; // by serial: index into owners, -1 for none
    std::vector<char> is_named; // by serial: some list names it
    std::vector<unsigned> named; // every serial a list names, once

    // The state of the lists for one revision, by serial.
    std::vector<char> chain; // on the revision's chain
    std::vector<char> counts[3]; // an owner's include, exclude, ignore list counts
    std::vector<unsigned> by_any[3]; // counted lists of each kind naming it
    std::vector<unsigned> by_newer[3]; // the same, of newer owners only
    // Working space of one change.
    std::vector<char> queued, touched_mark;
    std::vector<unsigned> queue, touched;
};

delta_graph make_delta_graph(const sccs_history &hist);

// The applied set of the delta with serial target, by serial; the lists'
// state goes to target.
void applied_set(delta_graph &g, unsigned target, std::vector<char> &applied);

// The serials whose state differs between applied, the set of from (the
// revision the lists' state is for), and the set of to; the lists' state
// goes to to.
void applied_changes(delta_graph &g, unsigned from, unsigned to, const std::vector<char> &applied,
                     std::vector<unsigned> &changes);

#endif
