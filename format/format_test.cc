/*
 * Checks the small format helpers against exact bytes and values. Writers run on a memory stream
 * through written, which also expects them to return 0, while the parsers are fed accepted and
 * rejected texts from tables. A failing write is provoked on a device that is always full. The
 * tests share no data, so a new case is usually one more table row.
 */
#include "format/dates.h"
#include "format/edits.h"
#include "format/quoting.h"
#include "format/testing/written.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

using format_testing::written;

TEST(RcsFormat, AtStrings)
{
    struct {
        // The row with a NUL gives its lengths, 5 and 8, because a string built from a plain
        // literal would end at the NUL.
        std::string content, expected;
    } cases[] = {
        {"", "@@"},    {"plain\n", "@plain\n@"}, {"a@b", "@a@@b@"},
        {"@", "@@@@"}, {"@@x@", "@@@@@x@@@"},    {std::string("nul\0@", 5), std::string("@nul\0@@@", 8)},
    };
    for (const auto &c : cases) {
        // The expected texts include the enclosing at signs, which neither function writes, so the
        // first and last bytes are dropped: "@a@@b@" becomes "a@@b".
        const std::string inner = c.expected.substr(1, c.expected.size() - 2);
        EXPECT_EQ(
            written([&](std::FILE *f) { return rcs_write_quoted(f, c.content.data(), c.content.size()); }),
            inner);
        // Writing byte by byte must give the same result as writing in runs. The cast keeps a high
        // byte from turning negative where char is signed, as 0xff would then equal EOF.
        EXPECT_EQ(written([&](std::FILE *f) {
                      for (char ch : c.content)
                          if (rcs_put_quoted(f, static_cast<unsigned char>(ch)) == EOF)
                              return -1;
                      return 0;
                  }),
                  inner);
    }
}

TEST(RcsFormat, EditCommands)
{
    EXPECT_EQ(written([](std::FILE *f) { return rcs_write_add(f, 0, 3) | rcs_write_delete(f, 12, 1); }),
              "a0 3\nd12 1\n");
    // One more than the largest 32-bit signed number, so the value must stay a long all the way to
    // the format.
    EXPECT_EQ(written([](std::FILE *f) { return rcs_write_add(f, 2147483648L, 1); }), "a2147483648 1\n");
}

TEST(RcsFormat, WriteErrorsAreReported)
{
    std::FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without a buffer the byte reaches the device at once, so the error indicator is set before
    // rcs_write_quoted tests it; with one, the failure would show only at fclose.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(rcs_write_quoted(full, "x", 1), -1);
    std::fclose(full);
}

TEST(RcsFormat, EditCommandsReadBack)
{
    struct {
        const char *line;
        bool ok;
        // The two long numbers sit on either side of kRcsEditDigits: 18 nines are accepted, and
        // the 19 digits after them are refused.
        rcs_edit edit;
    } cases[] = {
        {"a0 3", true, {'a', 0, 3}},
        {"d12 1", true, {'d', 12, 1}},
        {"a999999999999999999 1", true, {'a', 999999999999999999, 1}},
        {"a1000000000000000000 1", false, {}},
        {"c1 1", false, {}},
        {"a1", false, {}},
        {"a1 ", false, {}},
        {"a 1 2", false, {}},
        {"d1 2 ", false, {}},
        {"d-1 2", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        // Starts with values that no accepted row expects, so a parse that returns true without
        // filling edit is noticed.
        rcs_edit edit {'?', -1, -1};
        EXPECT_EQ(rcs_parse_edit(c.line, edit), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(edit.op, c.edit.op) << c.line;
            EXPECT_EQ(edit.n, c.edit.n) << c.line;
            EXPECT_EQ(edit.k, c.edit.k) << c.line;
        }
    }
}

TEST(RcsFormat, DatesReadBack)
{
    struct {
        const char *text;
        bool ok;
        rcs_date date;
        bool short_year;
    } cases[] = {
        {"93.05.17.10.20.30", true, {93, 5, 17, 10, 20, 30}, true},
        {"2026.12.21.23.54.40", true, {2026, 12, 21, 23, 54, 40}, false},
        {"05.1.2.3.4.5", true, {5, 1, 2, 3, 4, 5}, true},
        {"993.05.17.10.20.30", false, {}, false},
        {"93.05.17.10.20", false, {}, false},
        {"93.05.17.10.20.30.1", false, {}, false},
        {"93.005.17.10.20.30", false, {}, false},
        {"93.05..10.20.30", false, {}, false},
        {"93.05.17.10.2x.30", false, {}, false},
    };
    for (const auto &c : cases) {
        rcs_date date {};
        // Starts as the opposite of the expected flag, so the check below passes only if the
        // parser has set it.
        bool short_year = !c.short_year;
        ASSERT_EQ(rcs_parse_date(c.text, date, short_year), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(rcs_format_date(date), rcs_format_date(c.date)) << c.text;
        EXPECT_EQ(short_year, c.short_year) << c.text;
    }
}

TEST(RcsFormat, Dates)
{
    struct {
        rcs_date date;
        const char *expected;
    } cases[] = {
        {{93, 5, 17, 10, 20, 30}, "93.05.17.10.20.30"},
        {{2026, 12, 21, 23, 54, 40}, "2026.12.21.23.54.40"},
        {{0, 1, 2, 3, 4, 5}, "00.01.02.03.04.05"},
        {{1999, 12, 31, 23, 59, 59}, "1999.12.31.23.59.59"},
    };
    for (const auto &c : cases) {
        std::string text = rcs_format_date(c.date);
        EXPECT_EQ(text, c.expected);
        // kRcsDateSize counts the NUL, so the longest text here, 19 characters, must stay below
        // 20.
        EXPECT_LT(text.size(), kRcsDateSize);
    }
}

TEST(RcsFormat, CenturyRule)
{
    struct {
        int year;
        bool century;
        int expected;
    } cases[] = {
        {93, true, 1993},  {1993, true, 1993},  {2026, true, 2026},  {93, false, 93},
        {1993, false, 93}, {2026, false, 2026}, {2000, false, 2000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rcs_century_year(c.year, c.century), c.expected) << c.year << " " << c.century;
}

} // namespace
