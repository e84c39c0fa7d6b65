// Writing the archive of one converted PVCS archive: admin section, delta
// nodes, description and deltatexts, in the converters' fixed layout.
// Deltatexts come from translating each delta into an edit script, or, in
// full-text mode, from rebuilt texts and the difference program.
#ifndef PVCS_PVCS_EMIT_H
#define PVCS_PVCS_EMIT_H

#include <cstdio>
#include <string>

#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_input.h"

struct emit_context {
    pvcs_input &in;
    pvcs_archive &archive;
    std::FILE *out;
    std::string output_name;
    bool full_text = false;
    // When translation meets a delta that no line script can express, the
    // archive is written again from full texts; without this the archive
    // fails with an error instead (for callers that cannot run the
    // difference program).
    bool may_fall_back_to_full_texts = true;
};

// Writes the whole archive.  Returns 0, or -1 when a deltatext failed
// (already reported).
int emit_archive(emit_context &ctx);

#endif
