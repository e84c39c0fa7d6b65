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

int rcs_century_year(int year, bool century)
{
    if (century)
        return year >= 0 && year < 100 ? 1900 + year : year;
    return year >= 1900 && year < 2000 ? year - 1900 : year;
}
