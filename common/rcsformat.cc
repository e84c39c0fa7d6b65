/*
 * Puts pieces of archive text on a stdio stream that the caller owns, and brings years and dates
 * into their stored form. The writers that return 0 or -1 look only at the stream's error flag,
 * which stays set, so they also report a failure of an earlier write.
 */
#include "common/rcsformat.h"

#include <cstring>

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

int rcs_write_binary_format(std::FILE *out)
{
    std::fputs("format   binary;\n", out);
    return std::ferror(out) ? -1 : 0;
}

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
        // The run takes its '@' along and the second one follows: "a@b" goes out as "a@", "@",
        // "b".
        const char *stop = at ? at + 1 : end;
        std::fwrite(data, 1, stop - data, out);
        if (at)
            std::putc('@', out);
        data = stop;
    }
    return std::ferror(out) ? -1 : 0;
}

std::string rcs_format_date(const rcs_date &d)
{
    char buf[96];
    // Year 100 already takes the wide form and becomes "0100".
    const char *form =
        d.year >= 0 && d.year < 100 ? "%02d.%02d.%02d.%02d.%02d.%02d" : "%04d.%02d.%02d.%02d.%02d.%02d";
    std::snprintf(buf, sizeof buf, form, d.year, d.month, d.day, d.hour, d.minute, d.second);
    return buf;
}

int rcs_century_year(int year, bool century)
{
    if (century)
        return year >= 0 && year < 100 ? 1900 + year : year;
    // 2000 must stay whole: shortened to 0, it would become 1900 with century on.
    return year >= 1900 && year < 2000 ? year - 1900 : year;
}
