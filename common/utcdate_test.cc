/*
 * Checks utc_from_local with rows that pair a local time with the UTC time it must become, each
 * run under its own TZ value, and then with dates it must refuse. Results are compared as
 * rcs_format_date text, so a mismatch prints both dates in readable form.
 */
#include "common/utcdate.h"

#include "common/testing/tz_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Both strings spell out their clock-change rules, so rows using them do not depend on the zone
// database; the America/New_York row does.
constexpr const char *kEastern = kTzEastern;
constexpr const char *kSydney = kTzSydney;

// In the gap neither offset fits: 02:30 on 2024-03-10 gives 07:30 UTC with the winter offset, when
// summer time already holds, and 06:30 with the summer one, when winter time still holds. The
// earlier offset decides, hence 07:30.
TEST(UtcDate, ConvertsLocalTimesOfAZone)
{
    struct {
        const char *zone;
        rcs_date local, utc;
        const char *what;
    } cases[] = {
        {kEastern, {1998, 1, 15, 10, 0, 0}, {1998, 1, 15, 15, 0, 0}, "winter"},
        {kEastern, {2024, 7, 4, 12, 0, 0}, {2024, 7, 4, 16, 0, 0}, "summer"},
        {kEastern, {1999, 12, 31, 22, 30, 0}, {2000, 1, 1, 3, 30, 0}, "into the next year"},
        {kEastern, {2024, 2, 28, 21, 0, 59}, {2024, 2, 29, 2, 0, 59}, "onto a leap day"},
        {kEastern, {1969, 12, 31, 20, 0, 0}, {1970, 1, 1, 1, 0, 0}, "before 1970"},
        {kEastern, {2068, 6, 1, 0, 0, 0}, {2068, 6, 1, 4, 0, 0}, "after 2038"},
        // Clock forward on 2024-03-10 at 02:00: the skipped hour is read on
        // winter time, so it lands just after the change.
        {kEastern, {2024, 3, 10, 1, 59, 59}, {2024, 3, 10, 6, 59, 59}, "last second before the gap"},
        {kEastern, {2024, 3, 10, 2, 0, 0}, {2024, 3, 10, 7, 0, 0}, "start of the gap"},
        {kEastern, {2024, 3, 10, 2, 30, 0}, {2024, 3, 10, 7, 30, 0}, "inside the gap"},
        {kEastern, {2024, 3, 10, 3, 0, 0}, {2024, 3, 10, 7, 0, 0}, "first time after the gap"},
        // Clock back on 2024-11-03 at 02:00: the repeated hour is its first
        // occurrence, still on summer time.
        {kEastern, {2024, 11, 3, 0, 59, 59}, {2024, 11, 3, 4, 59, 59}, "before the repeated hour"},
        {kEastern, {2024, 11, 3, 1, 0, 0}, {2024, 11, 3, 5, 0, 0}, "start of the repeated hour"},
        {kEastern, {2024, 11, 3, 1, 59, 59}, {2024, 11, 3, 5, 59, 59}, "end of the repeated hour"},
        {kEastern, {2024, 11, 3, 2, 0, 0}, {2024, 11, 3, 7, 0, 0}, "after the repeated hour"},
        {kSydney, {2024, 1, 1, 9, 0, 0}, {2023, 12, 31, 22, 0, 0}, "east of UTC, into the year before"},
        {kSydney, {2024, 10, 6, 2, 30, 0}, {2024, 10, 5, 16, 30, 0}, "east of UTC, in the gap"},
        {kSydney, {2024, 4, 7, 2, 30, 0}, {2024, 4, 6, 15, 30, 0}, "east of UTC, repeated hour"},
        {"IST-5:30", {2000, 1, 1, 5, 0, 0}, {1999, 12, 31, 23, 30, 0}, "half-hour offset"},
        {"UTC0", {1987, 6, 5, 4, 3, 2}, {1987, 6, 5, 4, 3, 2}, "UTC itself"},
        // The zone database's own history: summer time began on April 5 in
        // 1998, so March 20 was still winter time.
        {"America/New_York", {1998, 3, 20, 12, 0, 0}, {1998, 3, 20, 17, 0, 0}, "past rules of a named zone"},
    };
    for (const auto &c : cases) {
        // Must be set before the conversion, which calls tzset and so picks up each row's zone.
        scoped_tz tz(c.zone);
        rcs_date utc {};
        ASSERT_TRUE(utc_from_local(c.local, utc)) << c.what;
        EXPECT_EQ(rcs_format_date(utc), rcs_format_date(c.utc)) << c.zone << ": " << c.what;
    }
}

TEST(UtcDate, RefusesFieldsOutOfRange)
{
    scoped_tz tz(kEastern);
    // Each entry has one bad field. 1900 is no leap year, as it divides by 100 but not by 400.
    const rcs_date bad[] = {
        {1995, 0, 1, 0, 0, 0},  {1995, 13, 1, 0, 0, 0}, {1995, 4, 31, 0, 0, 0}, {1995, 2, 29, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0}, {1995, 1, 0, 0, 0, 0},  {1995, 1, 1, 24, 0, 0}, {1995, 1, 1, 0, 60, 0},
        {1995, 1, 1, 0, 0, 60}, {1995, 1, 1, -1, 0, 0}, {0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0},
    };
    for (const rcs_date &d : bad) {
        // Six different values, so that a write to any one field shows in the text below.
        rcs_date utc {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(utc_from_local(d, utc)) << rcs_format_date(d);
        EXPECT_EQ(rcs_format_date(utc), "01.02.03.04.05.06") << "left alone";
    }
    // The eastern zone still applies: 23:59:59 plus five hours is 04:59:59 on March 1.
    rcs_date utc {};
    EXPECT_TRUE(utc_from_local({2000, 2, 29, 23, 59, 59}, utc)) << "leap day of 2000";
    EXPECT_EQ(rcs_format_date(utc), "2000.03.01.04.59.59");
}

} // namespace
