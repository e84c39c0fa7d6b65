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
    BODY_TEXT, // a run of text lines
    BODY_INSERT, // an I line
    BODY_DELETE, // a D line
    BODY_END, // an E line
    BODY_BAD, // a malformed control line; nothing follows
    BODY_READ_FAILED, // the body could not be read to its end
};

// One item in four bytes: the kind in the low bits, above them the number
// of lines of a text run or the serial of an I, D or E line.
struct body_item {
    static constexpr unsigned kKindBits = 3;
    static constexpr std::uint32_t kValueMax = UINT32_MAX >> kKindBits;

    std::uint32_t word = 0;

    body_kind kind() const { return static_cast<body_kind>(word & ((1u << kKindBits) - 1)); }
    std::uint32_t value() const { return word >> kKindBits; }
    static body_item make(body_kind k, std::uint32_t value) { return body_item {value << kKindBits | k}; }
};

struct body_index {
    std::vector<body_item> items; // in body order
    std::vector<off_t> run_pos; // position of the first line of every text run
};

// Reads the body from pos to the end of the input into body; false when
// the input cannot be positioned there.
bool index_body(sccs_input &in, off_t pos, body_index &body);

// The serial of an I, D or E line: blanks, then decimal digits.
bool serial_of(const sccs_line &line, unsigned &serial);

#endif
