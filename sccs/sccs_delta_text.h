// Deltatexts computed straight from the SCCS weave: the full text of the
// head, and for every other revision the edit script that its deltatext
// holds (a reverse delta from the next newer trunk revision for a trunk
// revision, a forward delta from its predecessor for a branch revision).
// Every change block of the target revision yields one command, in weave
// order.
#ifndef SCCS_SCCS_DELTA_TEXT_H
#define SCCS_SCCS_DELTA_TEXT_H

#include <cstddef>

#include "sccs/sccs_history.h"

// Writes to ctx.out the content of revision d's text @-string (at signs
// doubled, without the enclosing at signs), reading the body once from
// ctx.body_pos.  p is the previously written trunk revision (ignored for
// the head and for branch revisions).  Returns false when the body is
// malformed or cannot be repositioned; nothing is reported here.
bool build_delta_text(sccs_context &ctx, std::size_t d, std::size_t p, bool head);

#endif
