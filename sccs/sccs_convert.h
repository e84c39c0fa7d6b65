// One SCCS conversion, as the driver, the tests and the fuzz target run
// it: the header read, the output opened, the revisions mapped and the
// whole archive written, in that order.
#ifndef SCCS_SCCS_CONVERT_H
#define SCCS_SCCS_CONVERT_H

#include <functional>

#include "sccs/sccs_history.h"

// Opens ctx.out once the header has been read, so that a file whose header
// is refused leaves no archive behind (the working file's name comes from
// the history file's name); false, after reporting, stops the conversion.
using sccs_output_opener = std::function<bool(sccs_context &ctx)>;

// Converts the history open on ctx.in into ctx.out, which open_output
// provides (or the caller has set when open_output is empty).  True when
// the whole archive was written; false after reporting.
bool sccs_convert(sccs_context &ctx, const sccs_output_opener &open_output = {});

#endif
