/*
 * Reads the records, asks the caller for an output, then writes to it, stopping at the first step
 * that fails.
 */
#include "pvcs/pvcs_convert.h"

#include "pvcs/pvcs_emit.h"
#include "pvcs/pvcs_reader.h"

bool pvcs_convert(pvcs_input &in, pvcs_archive &archive, const pvcs_output_opener &open_output,
                  bool may_run_difference_program)
{
    if (read_pvcs_archive(in, archive) != 0)
        return false;
    std::string output_name;
    std::FILE *out = open_output(archive, &output_name);
    if (!out)
        return false;
    // Writing still fetches revision texts from in, so its stream must stay open; out is left for
    // the caller to close.
    emit_context ctx {in, archive, out, output_name};
    ctx.may_fall_back_to_full_texts = may_run_difference_program;
    return emit_archive(ctx) == 0;
}
