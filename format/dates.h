// Archive dates: year, month, day, hour, minute and second joined by dots,
// every field two digits except a four-digit year.
#ifndef FORMAT_DATES_H
#define FORMAT_DATES_H

#include <cstddef>
#include <string>
#include <string_view>

struct rcs_date {
    int year; // 0..99 is written with two digits, a larger year with four
    int month, day, hour, minute, second;
};

// Longest date text, NUL included ("yyyy.mm.dd.hh.mm.ss").
inline constexpr std::size_t kRcsDateSize = 20;

// The date text.  Fields outside their range are written as they are
// (wider when they need it), so nothing is cut off silently.
std::string rcs_format_date(const rcs_date &date);

// Reads a date text: six numbers joined by dots, the year of two or four
// digits, the others of one or two.  The year is given as written;
// short_year tells that it had two digits.  False, leaving date alone,
// when the text has another form.
bool rcs_parse_date(std::string_view text, rcs_date &date, bool &short_year);

// The year a writer stores under the century setting: with century on a
// two-digit year gets 19 in front; with it off a four-digit year of the
// 1900s loses its first two digits and every other year stays as it is,
// years from 2000 on keeping their four digits.
int rcs_century_year(int year, bool century);

#endif
