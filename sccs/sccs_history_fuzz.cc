// Fuzz target of tolmach's reading of an SCCS history file: the header
// reader, the revision mapping and the archive writer, whose deltatexts
// are built from the weave one revision after the other (build_delta_text
// with its look-ahead and repositioning).  The input is the SCCS file,
// read from memory; the archive goes to a memory stream and, when it is
// complete, must parse and rebuild every revision (testing/archive_check.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <cstdlib>

#include "common/diag.h"
#include "testing/archive_check.h"
#include "fuzz/fuzz_input.h"
#include "sccs/sccs_history.h"
#include "sccs/sccs_convert.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    diag_set_program("tolmach");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::memory_stream input(data, size);
    char *text = nullptr;
    size_t text_size = 0;
    sccs_context ctx;
    ctx.input_name = "s.fuzz.c";
    ctx.working_name = "fuzz.c";
    ctx.output_path = "RCS/fuzz.c";
    ctx.comment_leader = " * ";
    ctx.settings.verbose = size % 3 == 0;
    ctx.settings.strict_locks = size % 2 == 0;
    ctx.settings.rcscompat = size % 5 < 2;
    ctx.in.file = input.get();
    ctx.out = open_memstream(&text, &text_size);
    if (ctx.out == nullptr)
        std::abort();
    if (sccs_convert(ctx)) {
        for (const sccs_delta &d : ctx.hist.deltas)
            if (d.rcs_rev.empty())
                __builtin_trap(); // a revision left without a number
        std::fflush(ctx.out);
        rcs_testing::check_archive_or_trap(std::string_view(text, text_size));
    }
    std::fclose(ctx.out);
    std::free(text);
    return 0;
}
