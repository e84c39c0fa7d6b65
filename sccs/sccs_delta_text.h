// Deltatexts computed straight from the SCCS weave: the full text of the
// head, and for every other revision the edit script that its deltatext
// holds (a reverse delta from the next newer trunk revision for a trunk
// revision, a forward delta from its predecessor for a branch revision).
// Commands come in weave order, one for every stretch of lines of one
// kind (added or deleted) with no common line between.
#ifndef SCCS_SCCS_DELTA_TEXT_H
#define SCCS_SCCS_DELTA_TEXT_H

#include <cstddef>

#include "sccs/sccs_history.h"

// Writes to ctx.out the content of revision d's text @-string (at signs
// doubled, without the enclosing at signs); the body from ctx.body_pos is
// indexed on first use.  p is the revision whose text the script applies
// to (ignored for the head); the state of the text written last is kept,
// so any order works, and an order where neighbours differ by few deltas
// costs least.  Returns false when the body is malformed or cannot be
// repositioned; nothing is reported here.
bool build_delta_text(sccs_context &ctx, std::size_t d, std::size_t p, bool head);

#endif
