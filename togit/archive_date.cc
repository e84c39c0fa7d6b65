/*
 * Converts between written archive dates and seconds since 1970 by way of a day count.
 * date_instant checks the fields before days_from_civil sees them, and date_text goes back through
 * civil_from_days. Both calendar functions count years from March, which puts the leap day last,
 * and work in eras of 400 years, or 146097 days.
 */
#include "togit/archive_date.h"

#include <cstdio>
#include <vector>

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February belong to the year before. For 2000-03-01 the era is 5 and the day
    // within it 0, so the result is 5 * 146097 - 719468 = 11017.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil: day 11016 has era 4, year 399 of it and March-based month 11,
// which gives 2000-02-29.
void civil_from_days(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool leap(std::int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table; date_instant tests the month first.
unsigned month_days(std::int64_t y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

} // namespace

std::optional<std::int64_t> date_instant(const std::string &date)
{
    std::vector<std::int64_t> fields(1, 0);
    std::size_t digits = 0, year_digits = 0;
    for (char c : date) {
        if (c == '.') {
            if (digits == 0 || fields.size() == 6)
                return std::nullopt;
            if (fields.size() == 1)
                year_digits = digits;
            fields.push_back(0);
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 9) {
            // The limit of nine digits a field keeps this far from overflow.
            fields.back() = fields.back() * 10 + (c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (fields.size() != 6 || digits == 0)
        return std::nullopt;
    // The count of digits decides, not the value: "99" is 1999, but "099" is the year 99.
    std::int64_t year = year_digits == 2 ? 1900 + fields[0] : fields[0];
    std::int64_t month = fields[1], day = fields[2];
    // Second 60 is let through and runs into the next minute, so 99.12.31.23.59.60 is the same
    // instant as 2000.01.01.00.00.00.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > month_days(year, static_cast<unsigned>(month)) || fields[3] > 23 || fields[4] > 59 ||
        fields[5] > 60)
        return std::nullopt;
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kDaySeconds +
        fields[3] * 3600 + fields[4] * 60 + fields[5];
}

std::string date_text(std::int64_t instant)
{
    // Rounds down before 1970 too, so that secs stays within 0 to 86399: instant -1 is day -1,
    // second 86399, written 69.12.31.23.59.59.
    std::int64_t days = instant >= 0 ? instant / kDaySeconds : -((-instant + kDaySeconds - 1) / kDaySeconds);
    std::int64_t secs = instant - days * kDaySeconds;
    std::int64_t year;
    unsigned month, day;
    civil_from_days(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text,
                  year < 2000 ? "%02lld.%02u.%02u.%02lld.%02lld.%02lld"
                              : "%lld.%02u.%02u.%02lld.%02lld.%02lld",
                  static_cast<long long>(year < 2000 ? year - 1900 : year), month, day,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60));
    return text;
}
