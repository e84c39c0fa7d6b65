/*
 * Runs the conversion's steps over one shared ctx, stopping at the first that fails.
 */
#include "sccs/sccs_convert.h"

#include "sccs/sccs_emit.h"
#include "sccs/sccs_header.h"
#include "sccs/sccs_lines.h"
#include "sccs/sccs_map.h"

bool sccs_convert(sccs_context &ctx, const sccs_output_opener &open_output)
{
    if (!read_header(ctx))
        return false;
    // Taken right after the header, since build_delta_text seeks back here to index the body.
    ctx.body_pos = line_tell(ctx.in);
    if (open_output && !open_output(ctx))
        return false;
    return map_revisions(ctx) && write_archive_header(ctx) && write_deltatexts(ctx);
}
