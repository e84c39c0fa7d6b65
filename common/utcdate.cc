// Local time to UTC through the platform's zone rules: the offset from UTC
// at a given instant comes from localtime_r, and the instants that a local
// time can stand for are worked out here, so that clock changes are
// treated the same on every platform (mktime leaves its choice for such
// times to the implementation).
#include "common/utcdate.h"

#include <cstdint>
#include <ctime>

namespace {

constexpr int64_t kDay = 86400;

bool is_leap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int64_t year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int m, int d)
{
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The date and time of a count of seconds from 1970-01-01 00:00:00.
rcs_date civil_from_seconds(int64_t s)
{
    int64_t z = (s >= 0 ? s : s - (kDay - 1)) / kDay;
    int64_t secs = s - z * kDay;
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    rcs_date d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2));
    d.hour = static_cast<int>(secs / 3600);
    d.minute = static_cast<int>(secs / 60 % 60);
    d.second = static_cast<int>(secs % 60);
    return d;
}

int64_t seconds_of(int64_t year, int month, int day, int hour, int minute, int second)
{
    return days_from_civil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

bool valid(const rcs_date &d)
{
    return d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
        d.day <= days_in_month(d.year, d.month) && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 &&
        d.minute <= 59 && d.second >= 0 && d.second <= 59;
}

// The zone's offset from UTC, in seconds east, at the instant u.
bool offset_at(int64_t u, int64_t &offset)
{
    std::time_t t = static_cast<std::time_t>(u);
    if (static_cast<int64_t>(t) != u)
        return false;
    std::tm tm {};
    if (!localtime_r(&t, &tm))
        return false;
    offset =
        seconds_of(tm.tm_year + int64_t {1900}, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) -
        u;
    return true;
}

} // namespace

bool utc_from_local(const rcs_date &local, rcs_date &utc)
{
    if (!valid(local))
        return false;
    tzset();
    // The local time read as if it were UTC.  The instant it stands for
    // lies within a day of this, so the offsets a day before and a day
    // after are the ones in force before and after any change near it.
    int64_t wall = seconds_of(local.year, local.month, local.day, local.hour, local.minute, local.second);
    int64_t before = 0, after = 0;
    if (!offset_at(wall - kDay, before) || !offset_at(wall + kDay, after))
        return false;
    int64_t instant = wall - before;
    int64_t check = 0;
    if (before != after) {
        // The time is ambiguous when both offsets give it, and falls in a
        // gap when neither does; the offset before the change decides both.
        // Only the offset after the change giving it means the change lies
        // well before the time.
        bool before_fits = offset_at(wall - before, check) && check == before;
        bool after_fits = offset_at(wall - after, check) && check == after;
        if (after_fits && !before_fits)
            instant = wall - after;
    }
    utc = civil_from_seconds(instant);
    return true;
}
