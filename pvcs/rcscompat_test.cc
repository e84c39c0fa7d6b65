// The rcscompat setting of birrow: check-in dates, local times of the
// platform's zone, are written in UTC; without it they stay as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/testing/tz_fixture.h"
#include "pvcs/pvcs_reader.h"
#include "pvcs/testing/pvcs_fixture.h"
#include "testing/needs_tool.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using pvcs_fixture::dos_date;
using pvcs_fixture::history;
using pvcs_fixture::revision;
using rcs_testing::run_result;

unsigned date_word(const dos_date &d)
{
    return static_cast<unsigned>(((d.year - 1980) << 9) | (d.month << 5) | d.day);
}
unsigned time_word(const dos_date &d)
{
    return static_cast<unsigned>((d.hour << 11) | (d.minute << 5) | (d.second / 2));
}

// A check-in time, its archive date as written today (century on, then
// off) and in UTC (century on, then off) under the eastern zone.
struct dated {
    dos_date local;
    const char *today, *today_short, *utc, *utc_short;
};
const dated kDates[] = {
    {{1995, 6, 15, 12, 30, 0},
     "1995.06.15.12.30.00",
     "95.06.15.12.30.00",
     "1995.06.15.16.30.00",
     "95.06.15.16.30.00"},
    {{1999, 12, 31, 22, 30, 10},
     "1999.12.31.22.30.10",
     "99.12.31.22.30.10",
     "2000.01.01.03.30.10",
     "2000.01.01.03.30.10"},
    {{2024, 3, 10, 2, 30, 0},
     "2024.03.10.02.30.00",
     "2024.03.10.02.30.00",
     "2024.03.10.07.30.00",
     "2024.03.10.07.30.00"}, // skipped hour
    {{2024, 11, 3, 1, 30, 0},
     "2024.11.03.01.30.00",
     "2024.11.03.01.30.00",
     "2024.11.03.05.30.00",
     "2024.11.03.05.30.00"}, // repeated hour
    {{1980, 1, 1, 0, 0, 0},
     "1980.01.01.00.00.00",
     "80.01.01.00.00.00",
     "1980.01.01.05.00.00",
     "80.01.01.05.00.00"},
};

TEST(RcsCompatDates, UtcUnderBothCenturySettings)
{
    scoped_tz tz(kTzEastern);
    for (const dated &d : kDates) {
        unsigned dw = date_word(d.local), tw = time_word(d.local);
        EXPECT_EQ(pvcs_date_text(dw, tw, true), d.today);
        EXPECT_EQ(pvcs_date_text(dw, tw, false), d.today_short);
        EXPECT_EQ(pvcs_date_text(dw, tw, true, true), d.utc);
        EXPECT_EQ(pvcs_date_text(dw, tw, false, true), d.utc_short);
    }
    // Packed fields that are no valid time stay as they are.
    unsigned bad_month = (15u << 9) | (13u << 5) | 1u, bad_second = (31u << 11) | (63u << 5) | 31u;
    EXPECT_EQ(pvcs_date_text(bad_month, 0, true, true), "1995.13.01.00.00.00");
    EXPECT_EQ(pvcs_date_text(date_word(kDates[0].local), bad_second, true, true), "1995.06.15.31.63.62");
    // East of UTC an early check-in of 1980 falls into 1979.
    scoped_tz east(kTzSydney);
    EXPECT_EQ(pvcs_date_text(date_word({1980, 1, 1, 9, 0, 0}), time_word({1980, 1, 1, 9, 0, 0}), false, true),
              "79.12.31.22.00.00");
}

class BirrowRcsCompat : public testing::Test {
protected:
    rcs_testing::scratch_dir dir {"birrow-test"};

    void SetUp() override
    {
        ::mkdir((dir / "tmp").c_str(), 0755);
        ::mkdir((dir / "root").c_str(), 0755);
    }

    run_result run(const std::vector<std::string> &argv)
    {
        rcs_testing::run_options o;
        o.dir = dir.path();
        o.env = {"PATH=/usr/bin:/bin", "TMPDIR=" + dir / "tmp", "ROOTDIR=" + dir / "root", "LOGNAME=tester",
                 std::string("TZ=") + kTzEastern};
        return rcs_testing::run_program(argv, o);
    }

    // Converts t.arc with the given local configuration (none when empty)
    // under the eastern zone; returns the archive, removed afterwards.
    std::string convert(const std::string &rc)
    {
        ::remove((dir / "rcs.rc").c_str());
        if (!rc.empty()) {
            EXPECT_TRUE(rcs_testing::write_file(dir / "rcs.rc", rc));
        }
        run_result r = run({BIRROW_PATH, "t.arc"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::string text = rcs_testing::read_file(dir / "rcs/hello.c");
        ::remove((dir / "rcs/hello.c").c_str());
        return text;
    }
};

// The archive with every date text of the table replaced.
std::string with_dates(std::string text, const char *dated::*from, const char *dated::*to)
{
    for (const dated &d : kDates) {
        std::string old = std::string("date     ") + d.*from + ";",
                    now = std::string("date     ") + d.*to + ";";
        size_t at = text.find(old);
        EXPECT_NE(at, std::string::npos) << old;
        if (at != std::string::npos)
            text.replace(at, old.size(), now);
    }
    return text;
}

TEST_F(BirrowRcsCompat, DatesInUtcWhenOnUnchangedWhenOff)
{
    NEEDS_TOOLS("/usr/bin/co", "/usr/bin/rlog");
    history h;
    const char *numbers[] = {"1.4", "1.3", "1.2", "1.1", "1.2.1.1"};
    std::string text;
    for (size_t i = 0; i < std::size(numbers); ++i) {
        revision r;
        r.number = numbers[i];
        r.text = text += "line " + std::to_string(i) + "\n";
        r.date = kDates[i].local;
        h.revisions.push_back(r);
    }
    ASSERT_TRUE(rcs_testing::write_file(dir / "t.arc", pvcs_fixture::write_history(h)));

    std::string plain = convert("");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(convert("norcscompat\n"), plain) << "off is the default";
    EXPECT_EQ(with_dates(plain, &dated::today, &dated::today), plain) << "local times when off";
    std::string compat = convert("rcscompat\n");
    auto compat_admin = [](std::string text) {
        text.replace(text.find("branch   ;\n"), 11, "");
        text.replace(text.find("symbols  ;"), 10, "symbols  pvcs_1_1_0:1.2.0.1;");
        return text;
    };
    EXPECT_EQ(compat, compat_admin(with_dates(plain, &dated::today, &dated::utc)))
        << "only the dates and the admin section change";
    EXPECT_EQ(convert("rcscompat\nnocentury\n"),
              compat_admin(with_dates(plain, &dated::today, &dated::utc_short)));
    EXPECT_EQ(convert("nocentury\n"), with_dates(plain, &dated::today, &dated::today_short));

    // The RCS tools read every revision and show the same instants.
    ASSERT_TRUE(rcs_testing::write_file(dir / "f,v", compat));
    for (const revision &r : h.revisions) {
        run_result co = run({"/usr/bin/co", "-q", "-ko", "-p", "-r" + r.number, "f,v"});
        EXPECT_EQ(co.status, 0) << co.err;
        EXPECT_EQ(co.out, r.text) << r.number;
    }
    run_result log = run({"/usr/bin/rlog", "f,v"});
    EXPECT_EQ(log.status, 0) << log.err;
    for (size_t i = 0; i < std::size(numbers); ++i) {
        std::string shown = kDates[i].utc;
        for (size_t at : {4, 7})
            shown[at] = '/';
        shown[10] = ' ';
        shown[13] = shown[16] = ':';
        EXPECT_NE(log.out.find(std::string("revision ") + numbers[i] + "\ndate: " + shown + ";"),
                  std::string::npos)
            << numbers[i] << " at " << shown << "\n"
            << log.out;
    }
}

// Every branch, a branch of a branch too, gets a symbol after the labels,
// named after its PVCS branch number (every field after the first one less
// than in the archive), and never after a label.
TEST_F(BirrowRcsCompat, AdminSectionNamesEveryBranch)
{
    history h;
    h.labels = {{"pvcs_1_1_1", "1.2.2.2"}, {"rel 1", "1.3"}};
    std::string text;
    for (const char *number : {"1.3", "1.2", "1.1", "1.2.2.1", "1.2.2.2", "1.2.3.1", "1.2.2.1.2.1"}) {
        revision r;
        r.number = number;
        r.text = text += number + std::string("\n");
        h.revisions.push_back(r);
    }
    ASSERT_TRUE(rcs_testing::write_file(dir / "t.arc", pvcs_fixture::write_history(h)));
    std::string compat = convert("rcscompat\n"), plain = convert("");
    const std::string labels = "rel_1:1.3 pvcs_1_1_1:1.2.2.2";
    EXPECT_EQ(compat.substr(0, compat.find("\nlocks")),
              "head     1.3;\naccess   ;\nsymbols  " + labels +
                  " pvcs_1_1_1-2:1.2.0.2 pvcs_1_1_1_0_1:1.2.2.1.0.2 pvcs_1_1_2:1.2.0.3;");
    EXPECT_EQ(plain.substr(0, plain.find("\nlocks")),
              "head     1.3;\nbranch   ;\naccess   ;\nsymbols  " + labels + ";");
}

} // namespace
