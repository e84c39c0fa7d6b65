// The weave of an SCCS body seen from its text runs.  A line is in the text
// of a revision when the newest insert block around it belongs to an
// applied delta and no delete block of an applied delta newer than that
// insertion lies around it.  (This is the reading of SCCS itself for any
// arrangement of blocks: among the blocks open at a line, the newest one
// of an applied delta decides, and a newer insertion not applied hides
// the line.)  So every run needs only the serial of its inserter, and
// every delta the runs whose state its being applied can change.
#ifndef SCCS_SCCS_WEAVE_H
#define SCCS_SCCS_WEAVE_H

#include <cstdint>
#include <vector>

#include "sccs/sccs_body_index.h"

// Runs of one serial each, ascending, for every serial.
struct serial_runs {
    std::vector<std::uint32_t> start; // by serial, and one past the last
    std::vector<std::uint32_t> runs;

    const std::uint32_t *begin(unsigned serial) const { return runs.data() + start[serial]; }
    const std::uint32_t *end(unsigned serial) const { return runs.data() + start[serial + 1]; }
};

struct sccs_weave {
    std::vector<std::uint32_t> lines; // by run: its number of lines
    std::vector<std::uint16_t> inserter; // by run: the newest insert block around it (0: none)
    serial_runs inserted; // runs of which a delta is the inserter
    serial_runs deleted; // runs in a delta's delete blocks, newer than their inserter
    // Delete blocks nested so deep that their lists of runs would outgrow
    // the body: no lists, and every revision's text is worked out by a
    // pass over the whole body instead.
    bool deep_deletes = false;
};

// Entries of the delete lists allowed for every item of the body, beyond
// a fixed allowance: the lists stay within a few times the body index.
constexpr std::size_t kDeleteRunsPerItem = 4;
constexpr std::size_t kDeleteRunsAllowance = std::size_t(1) << 20;

// Works out the weave from the body index.  known tells, by serial, the
// deltas whose blocks the body may hold.  False when the body is damaged:
// a block of an unknown serial, a block opened inside one of its own
// delta, an end without its block, text outside every block, a
// malformed control line or a failed read.  (Blocks left open at the end
// just end there.)
bool build_weave(const body_index &body, const std::vector<char> &known, sccs_weave &weave);

#endif
