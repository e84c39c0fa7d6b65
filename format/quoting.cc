/*
 * Doubles at signs on the way to a stream, for one byte or for a whole buffer.
 */
#include "format/quoting.h"

#include <cstring>

int rcs_put_quoted(std::FILE *out, int c)
{
    if (c == '@' && std::putc('@', out) == EOF)
        return EOF;
    return std::putc(c, out);
}

int rcs_write_quoted(std::FILE *out, const char *data, std::size_t len)
{
    // Copy runs between at signs in one write each.
    const char *end = data + len;
    while (data < end) {
        const char *at = static_cast<const char *>(std::memchr(data, '@', end - data));
        // The run takes its at sign along and the second one follows it: "a@b" goes out as "a@",
        // "@", "b".
        const char *stop = at ? at + 1 : end;
        std::fwrite(data, 1, stop - data, out);
        if (at)
            std::putc('@', out);
        data = stop;
    }
    return std::ferror(out) ? -1 : 0;
}
