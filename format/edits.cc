#include "format/edits.h"

int rcs_write_add(std::FILE *out, long n, long k)
{
    std::fprintf(out, rcs_add_format, n, k);
    return std::ferror(out) ? -1 : 0;
}

int rcs_write_delete(std::FILE *out, long n, long k)
{
    std::fprintf(out, rcs_delete_format, n, k);
    return std::ferror(out) ? -1 : 0;
}

void rcs_end_added_bytes(std::FILE *out, int last)
{
    if (last != '\n' && last != EOF)
        std::putc('\n', out);
}
