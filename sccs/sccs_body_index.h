// The body of an SCCS history as a compact list of its control lines and
// runs of text lines, read from the body position once and walked by every
// deltatext after that.  Text is not held: a run keeps its file position,
// and its lines are read again only when a deltatext writes them.
#ifndef SCCS_SCCS_BODY_INDEX_H
#define SCCS_SCCS_BODY_INDEX_H

#include <cstdint>
#include <sys/types.h>
#include <vector>

#include "sccs/sccs_lines.h"

enum body_kind : unsigned char {
    BODY_TEXT,                               // a run of text lines
    BODY_INSERT,                             // an I line
    BODY_DELETE,                             // a D line
    BODY_END,                                // an E line
    BODY_BAD,                                // a malformed control line; nothing follows
    BODY_READ_FAILED,                        // the body could not be read to its end
};

struct body_item {
    off_t pos = 0;                           // text runs: position of the first line
    std::uint32_t value = 0;                 // text runs: number of lines; else the serial
    body_kind kind = BODY_TEXT;
};

// Reads the body from pos to the end of the input into items; false when
// the input cannot be positioned there.
bool index_body(sccs_input &in, off_t pos, std::vector<body_item> &items);

// The serial of an I, D or E line: blanks, then decimal digits.
bool serial_of(const sccs_line &line, unsigned &serial);

#endif
