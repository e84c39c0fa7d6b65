// Dates of archives in the RCS text format as instants: seconds since
// 1970-01-01 00:00:00 UTC, for archives whose dates are in UTC (written
// with rcscompat).
#ifndef TOGIT_ARCHIVE_DATE_H
#define TOGIT_ARCHIVE_DATE_H

#include <cstdint>
#include <optional>
#include <string>

// The instant of a date as written, "YY.MM.DD.hh.mm.ss" (a two-digit year
// is 19YY) or with all the year's digits; none when it is no such date.
std::optional<std::int64_t> date_instant(const std::string &date);

// The date of an instant as the converters write it: a two-digit year
// before 2000, four digits from 2000 on.
std::string date_text(std::int64_t instant);

// Seconds in a day: shifts are whole days.
inline constexpr std::int64_t kDaySeconds = 86400;

#endif
