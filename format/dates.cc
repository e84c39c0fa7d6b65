/*
 * Turns dates into dotted text and back and applies the century setting to a year; the functions
 * share no state, and none of them checks that a month, day or time is in range.
 */
#include "format/dates.h"

#include <cstdio>

std::string rcs_format_date(const rcs_date &d)
{
    char buf[96];
    const char *form =
        d.year >= 0 && d.year < 100 ? "%02d.%02d.%02d.%02d.%02d.%02d" : "%04d.%02d.%02d.%02d.%02d.%02d";
    std::snprintf(buf, sizeof buf, form, d.year, d.month, d.day, d.hour, d.minute, d.second);
    return buf;
}

bool rcs_parse_date(std::string_view text, rcs_date &date, bool &short_year)
{
    int value[6];
    bool two_digits = false;
    for (int i = 0; i < 6; ++i) {
        std::size_t dot = text.find('.');
        // A dot must follow each of the first five fields and none may follow the sixth, so five
        // fields and seven both fail here.
        if ((dot == std::string_view::npos) != (i == 5))
            return false;
        std::string_view f = text.substr(0, dot);
        bool width_ok = i == 0 ? f.size() == 2 || f.size() == 4 : !f.empty() && f.size() <= 2;
        if (!width_ok)
            return false;
        if (i == 0)
            two_digits = f.size() == 2;
        value[i] = 0;
        for (char c : f) {
            if (c < '0' || c > '9')
                return false;
            value[i] = value[i] * 10 + (c - '0');
        }
        text.remove_prefix(i == 5 ? text.size() : dot + 1);
    }
    // Assigned only once all six fields have passed, so a failed parse leaves short_year alone as
    // well as date.
    date = {value[0], value[1], value[2], value[3], value[4], value[5]};
    short_year = two_digits;
    return true;
}

int rcs_century_year(int year, bool century)
{
    if (century)
        return year >= 0 && year < 100 ? 1900 + year : year;
    return year >= 1900 && year < 2000 ? year - 1900 : year;
}
