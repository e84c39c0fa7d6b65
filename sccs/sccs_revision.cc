// Revision number classification, comparison and arithmetic on text.
#include "sccs/sccs_revision.h"

#include <algorithm>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Splits off the field that starts at pos; pos moves past its dot.
std::string_view next_field(std::string_view rev, std::size_t &pos)
{
    // A dot in the last place still leaves one empty field: for "1." pos becomes 2, equal to the
    // size, and loops testing pos <= size read once more. After a field with no dot behind it, pos
    // becomes size + 1, which ends them.
    std::size_t dot = rev.find('.', pos);
    std::size_t end = dot == std::string_view::npos ? rev.size() : dot;
    std::string_view field = rev.substr(pos, end - pos);
    pos = dot == std::string_view::npos ? rev.size() + 1 : dot + 1;
    return field;
}

int compare_fields(std::string_view a, std::string_view b)
{
    // With leading zeros gone, the longer text is the larger number and equal lengths compare
    // digit by digit: "010" against "9" becomes "10" against "9", so 1. Empty and "0" both strip
    // to nothing and are equal.
    auto strip = [](std::string_view f) {
        std::size_t i = 0;
        while (i < f.size() && f[i] == '0')
            ++i;
        return f.substr(i);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Length of the run of digits starting at pos.
std::size_t digit_run(std::string_view rev, std::size_t pos)
{
    std::size_t end = pos;
    while (end < rev.size() && is_digit(rev[end]))
        ++end;
    return end - pos;
}

} // namespace

rev_class classify_revision(std::string_view rev)
{
    std::size_t pos = 0;
    std::size_t n = digit_run(rev, pos);
    if (n == 0)
        return kRevMalformed;
    pos += n;
    if (pos >= rev.size() || rev[pos] != '.')
        return kRevMalformed;
    n = digit_run(rev, ++pos);
    if (n == 0)
        return kRevMalformed;
    pos += n;
    if (pos == rev.size())
        return kRevTrunk;
    std::size_t extra = 0;
    while (pos < rev.size()) {
        if (rev[pos] != '.')
            return kRevMalformed;
        pos += 1 + digit_run(rev, pos + 1);
        ++extra;
    }
    return extra % 2 == 0 ? kRevBranch : kRevMalformed;
}

int compare_revisions(std::string_view a, std::string_view b)
{
    std::size_t pa = 0, pb = 0;
    while (pa <= a.size() && pb <= b.size()) {
        // Each call moves only its own position, so the order in which the two arguments are
        // evaluated does not matter.
        int c = compare_fields(next_field(a, pa), next_field(b, pb));
        if (c != 0)
            return c;
    }
    if (pa > a.size() && pb > b.size())
        return 0;
    return pa > a.size() ? -1 : 1;
}

std::size_t field_count(std::string_view rev)
{
    return static_cast<std::size_t>(std::count(rev.begin(), rev.end(), '.')) + 1;
}

bool same_field_count(std::string_view a, std::string_view b)
{
    return field_count(a) == field_count(b);
}

std::string increase_last_field(std::string_view rev)
{
    std::size_t dot = rev.rfind('.');
    std::size_t start = dot == std::string_view::npos ? 0 : dot + 1;
    std::string digits(rev.substr(start));
    // Decimal increment of the digit text, so no width limit applies.
    std::size_t i = digits.size();
    // Trailing nines turn to zeros and the carry goes to the digit before them: "199" gives "200".
    // If no digit is left, as with "99" or an empty field, a 1 goes in front.
    while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
    if (i == 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[i - 1];
    std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    return std::string(rev.substr(0, start)) + digits;
}

bool fields_fit(std::string_view rev)
{
    std::size_t pos = 0;
    while (pos <= rev.size()) {
        std::string_view f = next_field(rev, pos);
        if (f.empty() || digit_run(f, 0) != f.size())
            return false;
        unsigned long value = 0;
        for (char c : f) {
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Testing after every digit keeps value at or below 655359, so a long field cannot
            // wrap round to a small number.
            if (value > kRevFieldMax)
                return false;
        }
    }
    return true;
}
