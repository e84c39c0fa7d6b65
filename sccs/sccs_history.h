// The history tables of one SCCS file and the conversion context that the
// reader, the revision mapping and the archive writer of tolmach work on.
#ifndef SCCS_SCCS_HISTORY_H
#define SCCS_SCCS_HISTORY_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "common/newarchive.h"
#include "sccs/sccs_settings.h"
#include "host/walk.h"
#include "sccs/sccs_body_index.h"
#include "sccs/sccs_lines.h"

// One entry of the delta table.
struct sccs_delta {
    char type = 'D'; // the type letter: R for a removed delta, dropped before mapping
    std::string sid; // the SCCS revision number as written
    std::string rcs_rev; // the archive revision number (mapping)
    std::string date; // yy.mm.dd.hh.mm.ss as built from the d line
    std::string user;
    unsigned serial = 0; // 16-bit serial number
    unsigned pred = 0; // predecessor's serial, 0 for none
    std::vector<std::string> mr_lines;
    std::vector<std::string> comment_lines;

    bool removed() const { return type == 'R'; }
};

// A removed delta: no revision, but its serial stays known to the body
// and to the predecessor links.
struct sccs_removed {
    unsigned serial = 0;
    unsigned pred = 0;
};

// The delta lists of one delta, kept only for the deltas that have them.
struct sccs_lists {
    unsigned serial = 0;
    std::vector<unsigned> included; // the i list
    std::vector<unsigned> excluded; // the x list
    std::vector<unsigned> ignored; // the g list
};

struct sccs_history {
    std::vector<sccs_delta> deltas; // file order: newest first; no removed ones after mapping
    std::vector<sccs_removed> removed; // the removed deltas, once dropped
    std::vector<sccs_lists> lists; // file order
    std::vector<std::string> desc_lines;
    std::vector<std::string> users; // reverse of file order
    bool has_default_rev = false; // the d flag was given
    std::string default_rev;
    bool has_checksum = false; // the h line was given
    bool checksum_valid = false; // its value is a number
    unsigned long checksum = 0;
    off_t checksum_from = 0; // the first byte it counts
};

// The deltatext builder's state, its own business.
struct weave_state;
struct weave_state_deleter {
    void operator()(weave_state *state) const;
};
using weave_state_ptr = std::unique_ptr<weave_state, weave_state_deleter>;

// Everything one conversion works on; released before the next input.
struct sccs_context {
    std::string input_name; // as listed, or the fallback really opened
    sccs_input in; // the open history file
    std::string working_name;
    std::string output_path;
    mode_t source_mode = 0; // the history's mode: the archive's read bits are at most its
    new_archive output; // the archive while it is written
    std::FILE *out = nullptr; // its stream
    off_t body_pos = 0; // first line after the descriptive text
    sccs_line line; // main line buffer
    sccs_line ahead; // look-ahead buffer
    bool joint_edit = false; // the j flag
    bool encoded = false; // the e flag with value 1: texts are encoded
    sccs_history hist;

    // The body's index, the weave's runs and the text of the revision
    // written last: made by the first deltatext from body_pos, kept from
    // one deltatext to the next; the deltatext builder's own business.
    weave_state_ptr weave;

    sccs_settings settings; // the run's, which the numbering and writing read
    std::string comment_leader;
};

#endif
