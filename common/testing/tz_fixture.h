// Test support: TZ set for one scope, and the zones the date tests use.
#ifndef COMMON_TESTING_TZ_FIXTURE_H
#define COMMON_TESTING_TZ_FIXTURE_H

#include <ctime>

#include "testing/scoped_env.h"

// Sets TZ (for this process and the programs it starts) and puts the old
// value back at the end of the scope.
struct scoped_tz {
    explicit scoped_tz(const char *zone) : env {{"TZ", zone}} { }
    rcs_testing::scoped_env env;
};

// The instant (seconds since 1970 in UTC) of a local time of a zone, by
// the platform's rules; the time must not fall into a clock change.
inline long long instant_in(const char *zone, int year, int month, int day, int hour, int minute, int second)
{
    scoped_tz tz(zone);
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

// US eastern time by the rules of today, for every year: summer time from
// the second Sunday of March 02:00 to the first Sunday of November 02:00.
inline constexpr const char kTzEastern[] = "EST5EDT,M3.2.0,M11.1.0";
// Australian eastern time: summer time from the first Sunday of October
// 02:00 to the first Sunday of April 03:00 (offsets east of UTC).
inline constexpr const char kTzSydney[] = "AEST-10AEDT,M10.1.0,M4.1.0/3";

#endif
