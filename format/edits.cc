#include "format/edits.h"

int rcs_write_add(std::FILE *out, long n, long k)
{
    std::fprintf(out, kRcsAddFormat, n, k);
    return std::ferror(out) ? -1 : 0;
}

int rcs_write_delete(std::FILE *out, long n, long k)
{
    std::fprintf(out, kRcsDeleteFormat, n, k);
    return std::ferror(out) ? -1 : 0;
}

void rcs_end_added_bytes(std::FILE *out, int last)
{
    if (last != '\n' && last != EOF)
        std::putc('\n', out);
}

namespace {

// Reads "<digits>" from text at pos up to the stop byte (none: to the
// end); false when there are no digits, too many, or something else.
bool parse_number(std::string_view text, std::size_t &pos, char stop, std::int64_t &value)
{
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    if (pos == start || pos - start > kRcsEditDigits)
        return false;
    if (stop == '\0')
        return pos == text.size();
    return pos < text.size() && text[pos++] == stop;
}

} // namespace

bool rcs_parse_edit(std::string_view line, rcs_edit &edit)
{
    char op = line.empty() ? '\0' : line[0];
    std::size_t pos = 1;
    std::int64_t n = 0, k = 0;
    if ((op != 'a' && op != 'd') || !parse_number(line, pos, ' ', n) || !parse_number(line, pos, '\0', k))
        return false;
    edit = {op, n, k};
    return true;
}
