// The rcscompat setting of tolmach: delta nodes depth first and dates in
// UTC, so that the RCS tools read the archive as it is written.  Histories
// with branches of branches are made by the SCCS tools, their delta times
// set to known local times of a known zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/testing/tz_fixture.h"
#include "sccs/testing/cssc_history.h"
#include "sccs/sccs_emit.h"
#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

TEST(RcsCompat, DatesInUtcKeepTheirForm)
{
    scoped_tz tz(kTzEastern);
    struct {
        const char *field, *today, *utc;
    } cases[] = {
        {"98.01.15.10.00.00", "98.01.15.10.00.00", "98.01.15.15.00.00"},
        {"99.12.31.22.30.00", "99.12.31.22.30.00", "2000.01.01.03.30.00"},
        {"24.07.04.12.00.00", "2024.07.04.12.00.00", "2024.07.04.16.00.00"},
        {"24.03.10.02.30.00", "2024.03.10.02.30.00", "2024.03.10.07.30.00"}, // skipped hour
        {"24.11.03.01.30.00", "2024.11.03.01.30.00", "2024.11.03.05.30.00"}, // repeated hour
        {"69.12.31.20.00.00", "69.12.31.20.00.00", "70.01.01.01.00.00"},
        {"1995.06.15.12.00.00", "1995.06.15.12.00.00", "1995.06.15.16.00.00"},
        {"68.12.31.23.00.00", "2068.12.31.23.00.00", "2069.01.01.04.00.00"},
        {"9.1.2.3.4.5", "9.1.2.3.4.5", "9.1.2.3.4.5"}, // a one-digit year is no date
        // No valid time: written as without the setting.
        {"99.13.01.00.00.00", "99.13.01.00.00.00", "99.13.01.00.00.00"},
        {"26.02.29.00.00.00", "2026.02.29.00.00.00", "2026.02.29.00.00.00"},
        {"99.01.01.24.00.00", "99.01.01.24.00.00", "99.01.01.24.00.00"},
        {"99.01.01.00.00", "99.01.01.00.00", "99.01.01.00.00"},
        {"99.01.01.00.00.00.00", "99.01.01.00.00.00.00", "99.01.01.00.00.00.00"},
        {"99.01.01.00.00.", "99.01.01.00.00.", "99.01.01.00.00."},
        {"99.01.01.00.x0.00", "99.01.01.00.x0.00", "99.01.01.00.x0.00"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(archive_date(c.field), c.today) << c.field;
        EXPECT_EQ(archive_date(c.field, true), c.utc) << c.field;
    }
    // East of UTC a date of early 1969 falls into 1968, which two digits
    // would turn into 2068: it gets four.
    scoped_tz east(kTzSydney);
    EXPECT_EQ(archive_date("69.01.01.05.00.00", true), "1968.12.31.18.00.00");
}

TEST(RcsCompat, NodeOrderDepthFirst)
{
    // SID (kept as archive number), serial, predecessor serial; table order
    // newest first.  1.2.1.1 names no delta that exists.
    struct {
        const char *rev;
        unsigned serial, pred;
    } table[] = {
        {"1.1.1.2", 7, 4},      {"1.1.2.1", 6, 1},      {"1.2.1.1", 8, 9}, {"1.1.1.1.1.1", 5, 4},
        {"1.1.1.1", 4, 1},      {"1.3", 3, 2},          {"1.2", 2, 1},     {"1.1", 1, 0},
        {"1.1.1.1.2.1", 10, 4}, {"1.1.1.2.1.1", 11, 7},
    };
    sccs_history hist;
    for (const auto &t : table) {
        sccs_delta d;
        d.sid = d.rcs_rev = t.rev;
        d.serial = t.serial;
        d.pred = t.pred;
        hist.deltas.push_back(d);
    }
    auto revs = [&](bool depth_first) {
        std::vector<std::string> out;
        for (std::size_t x : archive_node_order(hist, depth_first))
            out.push_back(hist.deltas[x].rcs_rev);
        return out;
    };
    EXPECT_EQ(revs(false),
              (std::vector<std::string> {"1.3", "1.2", "1.1", "1.1.1.1", "1.1.1.1.1.1", "1.1.1.1.2.1",
                                         "1.1.1.2", "1.1.1.2.1.1", "1.1.2.1", "1.2.1.1"}));
    EXPECT_EQ(revs(true),
              (std::vector<std::string> {"1.3", "1.2", "1.1", "1.1.1.1", "1.1.1.2", "1.1.1.2.1.1",
                                         "1.1.1.1.1.1", "1.1.1.1.2.1", "1.1.2.1", "1.2.1.1"}))
        << "a revision, the rest of its list, then its branches; a delta nobody names last";
    hist.deltas.clear();
    EXPECT_TRUE(archive_node_order(hist, true).empty());
}

// Local times given to the deltas (SCCS form), the UTC time the RCS tools
// show for each, and the archive date tolmach writes.
struct delta_time {
    const char *sccs, *rlog, *archive;
};
const delta_time kTimes[] = {
    {"98/01/15 10:00:00", "1998/01/15 15:00:00", "98.01.15.15.00.00"},
    {"99/12/31 22:30:00", "2000/01/01 03:30:00", "2000.01.01.03.30.00"},
    {"24/03/10 02:30:00", "2024/03/10 07:30:00", "2024.03.10.07.30.00"},
    {"24/11/03 01:30:00", "2024/11/03 05:30:00", "2024.11.03.05.30.00"},
    {"24/07/04 12:00:00", "2024/07/04 16:00:00", "2024.07.04.16.00.00"},
    {"24/12/31 20:00:00", "2025/01/01 01:00:00", "2025.01.01.01.00.00"},
    {"69/12/31 20:00:00", "1970/01/01 01:00:00", "70.01.01.01.00.00"},
    {"26/12/21 23:54:40", "2026/12/22 04:54:40", "2026.12.22.04.54.40"},
};
constexpr std::size_t kTimeCount = sizeof kTimes / sizeof kTimes[0];

// Gives the deltas of the SCCS file, in table order, the times above in
// turn.  Returns the time index of every SID.
std::map<std::string, std::size_t> set_delta_times(const scratch_dir &dir, const std::string &sfile)
{
    std::map<std::string, std::size_t> of_sid = rcs_testing::set_delta_times(
        dir, sfile, [](std::size_t k, std::size_t) { return kTimes[k % kTimeCount].sccs; });
    for (auto &[sid, k] : of_sid)
        k %= kTimeCount;
    return of_sid;
}

// Branches from the trunk, from the middle of a branch and from the
// middle of such a branch again: three levels of nesting in the archive.
// Every text has a date keyword for the RCS tools to expand.
void nested_history(cssc_history &h)
{
    auto dated = [](std::vector<std::string> lines) {
        lines.insert(lines.begin(), "$Date$");
        return lines;
    };
    h.create(dated(numbered("l", 6)), "one", "-fb");
    EXPECT_EQ(h.edit("", false, dated(numbered("m", 6)), "two"), "1.2");
    EXPECT_EQ(h.edit("1.2", true, dated({"b1", "m2", "m3"}), "branch one"), "1.2.1.1");
    EXPECT_EQ(h.edit("1.2.1.1", false, dated({"b1", "b2", "m3"}), "branch two"), "1.2.1.2");
    EXPECT_EQ(h.edit("1.2.1.1", false, dated({"b1", "c1", "m3", "c2"}), "from the middle"), "1.2.2.1");
    EXPECT_EQ(h.edit("1.2.2.1", false, dated({"c1", "m3", "c2"}), "on the sub-branch"), "1.2.2.2");
    EXPECT_EQ(h.edit("1.2.2.1", false, dated({"e1", "c1", "m3"}), "from its middle"), "1.2.3.1");
    EXPECT_EQ(h.edit("1.2.3.1", false, dated({"e1", "e2", "@at@"}), "deepest"), "1.2.3.2");
    EXPECT_EQ(h.edit("1.1", true, dated({"f1"}), "from the first"), "1.1.1.1");
    EXPECT_EQ(h.edit("1.2", true, dated({"d1"}), "third branch"), "1.2.4.1");
    EXPECT_EQ(h.edit("", false, dated(numbered("n", 4)), "three"), "1.3");
}

// A random tree of trunk and branch deltas.
void random_history(cssc_history &h)
{
    std::vector<std::string> v = numbered("base ", 15);
    h.create(v, "start", "-fb");
    std::mt19937 rng(23);
    std::map<std::string, std::vector<std::string>> texts {{"1.1", v}};
    std::vector<std::string> sids {"1.1"};
    for (int i = 0; i < 24; ++i) {
        std::string from = sids[rng() % sids.size()];
        std::vector<std::string> next = mutate(texts[from], rng, i);
        std::string made = h.edit(from, rng() % 3 == 0, next, "edit " + std::to_string(i));
        ASSERT_FALSE(made.empty());
        texts[made] = next;
        sids.push_back(made);
    }
}

struct conversion {
    std::string archive;
    std::string err; // verbose output
};

// Runs tolmach with the given local and system configuration files (none
// when empty) under the eastern zone; the archive is removed afterwards.
conversion convert(const scratch_dir &dir, const cssc_history &h, const std::string &local_rc,
                   const std::string &system_rc = "")
{
    std::remove((dir / "rcs.rc").c_str());
    std::remove((dir / ".noroot/etc/rcs.rc").c_str());
    if (!local_rc.empty())
        write_file(dir / "rcs.rc", local_rc);
    if (!system_rc.empty()) {
        rcs_testing::make_dirs(dir / ".noroot/etc");
        write_file(dir / ".noroot/etc/rcs.rc", system_rc);
    }
    scoped_tz tz(kTzEastern);
    run_result t = run_tolmach(dir.path(), {"-v", h.sfile()});
    EXPECT_EQ(t.status, 0) << t.err;
    conversion c {read_file(dir / ("rcs/" + h.name)), t.err};
    std::remove((dir / ("rcs/" + h.name)).c_str());
    return c;
}

// The date rlog shows for every revision it lists (it leaves out some
// revisions of branches of branches, archives made by the RCS tools
// themselves included), and the count of revisions it found.
std::map<std::string, std::string> rlog_dates(const scratch_dir &dir, const std::string &archive,
                                              std::size_t &total)
{
    std::string copy = dir / "log,v";
    write_file(copy, archive);
    run_result r = run_program({"rlog", copy}, in_dir(dir.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::remove(copy.c_str());
    std::smatch m;
    total =
        std::regex_search(r.out, m, std::regex("\ntotal revisions: ([0-9]+);")) ? std::stoul(m[1].str()) : 0;
    std::map<std::string, std::string> dates;
    std::regex re("\nrevision ([0-9.]+)\ndate: ([0-9/]+ [0-9:]+);");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), re), end; it != end; ++it)
        dates[(*it)[1]] = (*it)[2];
    return dates;
}

// The date that check-out expands in a revision's text, or an empty text.
std::string expanded_date(const scratch_dir &dir, const std::string &archive, const std::string &rev)
{
    std::string copy = dir / "kv,v";
    write_file(copy, archive);
    run_result r = run_program({"co", "-q", "-kkv", "-p" + rev, copy}, in_dir(dir.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    std::remove(copy.c_str());
    std::smatch m;
    return std::regex_search(r.out, m, std::regex("\\$Date: ([0-9/]+ [0-9:]+) \\$")) ? m[1].str() : "";
}

// Converts with rcscompat on under the eastern zone: the RCS tools read
// every revision of the archive as written, and show the delta times as
// the same instants in UTC.  every_text_dated: every text has the date
// keyword, so check-out shows every revision's time.
void expect_readable_as_written(void (*build)(cssc_history &), const char *name, bool every_text_dated)
{
    scratch_dir dir;
    cssc_history h {dir, name, {}};
    build(h);
    std::map<std::string, std::size_t> time_of = set_delta_times(dir, h.sfile());

    conversion on = convert(dir, h, "rcscompat\n");
    split_archive parts = split_nodes(on.archive);
    ASSERT_TRUE(has_sub_branches(parts));
    EXPECT_EQ(depth_first_copy(on.archive), on.archive) << "nodes depth first";
    expect_same_revisions(dir, h.sfile(), on.archive, on.err, true);

    std::vector<std::string> sids = sccs_sids(read_file(dir / h.sfile()));
    std::map<std::string, std::string> rev_of = revision_map(on.err, sids);
    std::size_t total = 0;
    std::map<std::string, std::string> shown = rlog_dates(dir, on.archive, total);
    EXPECT_EQ(total, sids.size());
    std::size_t top_level = 0;
    for (const std::string &sid : sids) {
        const delta_time &t = kTimes[time_of[sid]];
        const std::string &rev = rev_of[sid];
        std::string what = "SCCS " + sid + " at " + t.sccs + ", revision " + rev;
        EXPECT_NE(on.archive.find("\n" + rev + "\ndate     " + t.archive + ";  author "), std::string::npos)
            << what;
        if (std::count(rev.begin(), rev.end(), '.') <= 3) {
            ++top_level;
            EXPECT_EQ(shown.count(rev), 1u) << what;
        }
        if (shown.count(rev)) {
            EXPECT_EQ(shown[rev], t.rlog) << what;
        }
        if (every_text_dated) {
            EXPECT_EQ(expanded_date(dir, on.archive, rev), t.rlog) << what;
        }
    }
    EXPECT_GE(shown.size(), top_level);
}

TEST(RcsCompat, RcsToolsReadNestedBranchesAsWritten)
{
    NEEDS_CSSC_AND_RCS();
    expect_readable_as_written(nested_history, "nest.c", true);
}

TEST(RcsCompat, RcsToolsReadARandomTreeAsWritten)
{
    NEEDS_CSSC_AND_RCS();
    expect_readable_as_written(random_history, "tree.txt", false);
}
// Sibling branches of one delta are renumbered into a branch and a branch
// of it; each archive branch is named after the SCCS branch of its newest
// delta.  A branch of 1.1 keeps the plain number of a vendor branch.
// Without the setting the admin section stays as it was.
TEST(RcsCompat, AdminSectionNamesEveryBranch)
{
    scratch_dir dir;
    cssc_history h {dir, "f.c", {}};
    h.create({"a"}, "one", "-fb");
    EXPECT_EQ(h.edit("", false, {"a", "two"}, "two"), "1.2");
    EXPECT_EQ(h.edit("1.2", true, {"a", "b1"}, "b1"), "1.2.1.1");
    EXPECT_EQ(h.edit("1.2.1.1", false, {"a", "b1", "b1b"}, "b1b"), "1.2.1.2");
    EXPECT_EQ(h.edit("1.2.1.1", false, {"a", "b2"}, "b2"), "1.2.2.1");
    EXPECT_EQ(h.edit("1.1", true, {"a", "v1"}, "v1"), "1.1.1.1");
    struct {
        const char *d_flag, *default_rev;
    } cases[] = {{"", ""}, {"-fd1.2.2.1", "1.2.1.2"}};
    for (const auto &c : cases) {
        if (*c.d_flag)
            run_program({cssc("admin"), c.d_flag, h.sfile()}, in_dir(dir.path()));
        std::string branch = std::string("branch   ") + c.default_rev + ";\n";
        std::string compat = "head     1.2;\n" + std::string(*c.default_rev ? branch : "") +
            "access   ;\n"
            "symbols  sccs_1_1_1:1.1.1 sccs_1_2_2:1.2.0.1 sccs_1_2_1:1.2.1.1.0.1;\n"
            "locks    ;\ncomment  @ * @;\nexpand   @o@;\n\n\n1.2\n";
        std::string plain =
            "head     1.2;\n" + branch + "access   ;\nsymbols  ;\nlocks    ;\ncomment  @ * @;\n\n\n1.2\n";
        EXPECT_EQ(convert(dir, h, "rcscompat\n").archive.substr(0, compat.size()), compat) << c.d_flag;
        EXPECT_EQ(convert(dir, h, "").archive.substr(0, plain.size()), plain) << c.d_flag;
    }
}

TEST(RcsCompat, OffByDefaultAndEnforceable)
{
    NEEDS_CSSC_AND_RCS();
    scratch_dir dir;
    cssc_history h {dir, "nest.c", {}};
    nested_history(h);
    set_delta_times(dir, h.sfile());
    std::string plain = convert(dir, h, "").archive;
    std::string compat = convert(dir, h, "rcscompat\n").archive;
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(plain, compat);
    // The newest delta comes first in the SCCS table and has the first time.
    EXPECT_NE(plain.find("\n1.3\ndate     98.01.15.10.00.00;"), std::string::npos) << "local time";
    EXPECT_NE(compat.find("\n1.3\ndate     98.01.15.15.00.00;"), std::string::npos) << "UTC";
    EXPECT_NE(depth_first_copy(plain), plain) << "branch nodes in ascending order";
    struct {
        const char *local_rc, *system_rc;
        bool on;
    } cases[] = {
        {"norcscompat\n", "", false},
        {"# nothing\n", "", false},
        {"RcsCompat\n", "", true},
        {"", "rcscompat\n", true},
        {"norcscompat\n", "rcscompat\n", false},
        {"rcscompat\n", "enforcenorcscompat\n", false},
        {"norcscompat\n", "enforcercscompat\n", true},
    };
    for (const auto &c : cases) {
        std::string archive = convert(dir, h, c.local_rc, c.system_rc).archive;
        EXPECT_TRUE(archive == (c.on ? compat : plain))
            << "local \"" << c.local_rc << "\", system \"" << c.system_rc << "\"";
    }
}

} // namespace
