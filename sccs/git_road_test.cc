// The road from SCCS to git: histories made by the SCCS tools, converted
// with rcscompat under a known zone, carried into git by cvs-fast-export
// and read back by cvs.  Every delta must arrive with its text, author,
// instant and log, on the branch its archive branch is named for.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/testing/git_road.h"
#include "common/testing/tz_fixture.h"
#include "sccs/testing/cssc_history.h"
#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

struct made_delta {
    std::string sid, comment;
    std::vector<std::string> mrs;
};

// One SCCS history and what was made in it, creation order.
struct road_history {
    cssc_history h;
    std::vector<made_delta> made;

    void create(const std::vector<std::string> &text, const std::string &comment)
    {
        h.create(text, comment, "-fb");
        made.push_back({"1.1", comment, {}});
    }
    // MR numbers are taken only while the v flag is set.
    void mr_flag(bool on) const
    {
        run_result a = run_program({cssc("admin"), on ? "-fv" : "-dv", h.sfile()}, in_dir(h.dir.path()));
        EXPECT_EQ(a.status, 0) << a.err;
    }
    // The delta made must be sid, when given; returns the one made.
    std::string edit(const std::string &from, bool branch, const std::vector<std::string> &text,
                     const std::string &comment, const std::string &sid = "",
                     std::vector<std::string> mrs = {})
    {
        std::string all;
        for (const std::string &mr : mrs)
            all += (all.empty() ? "" : " ") + mr;
        if (!mrs.empty())
            mr_flag(true);
        std::string made_sid = h.edit(from, branch, text, comment, all);
        if (!sid.empty()) {
            EXPECT_EQ(made_sid, sid) << comment;
        }
        if (!mrs.empty())
            mr_flag(false);
        made.push_back({made_sid, comment, mrs});
        return made_sid;
    }
};

// Branches of branches, sibling branches of one trunk delta and of one
// branch delta, a keyword line and an at sign in every text.
void nested(road_history &r)
{
    auto text = [](std::vector<std::string> lines) {
        lines.insert(lines.begin(), "$Id$");
        lines.push_back("mail@@host");
        return lines;
    };
    r.create(text({"a", "b", "c"}), "nest: first");
    r.edit("", false, text({"a", "b2", "c"}), "nest: second", "1.2", {"MR101", "MR102"});
    r.edit("1.2", true, text({"a", "x", "c"}), "nest: branch", "1.2.1.1");
    r.edit("1.2.1.1", false, text({"a", "x", "y", "c"}), "nest: on the branch", "1.2.1.2", {"MR103"});
    r.edit("1.2", true, text({"s", "a", "b2", "c"}), "nest: sibling of the trunk", "1.2.2.1");
    r.edit("1.2.1.1", false, text({"a", "x"}), "nest: from the branch's middle", "1.2.3.1");
    r.edit("1.2.3.1", false, text({"a", "x", "z"}), "nest: on the sub-branch", "1.2.3.2");
    r.edit("1.2.3.1", false, text({"q", "a", "x"}), "nest: from the sub-branch's middle", "1.2.4.1");
    r.edit("", false, text({"a", "b3", "c", "d"}), "nest: third", "1.3");
    r.edit("1.2.1.2", false, text({"a", "x", "y", "c", "w"}), "nest: branch again", "1.2.1.3");
}

// A branch of 1.1 (what CVS-style tools take as a vendor branch) with a
// branch of its own, a second branch of 1.1, and a second release.
void vendor(road_history &r)
{
    r.create({"v1", "$Id$"}, "vend: first");
    r.edit("1.1", true, {"v1", "$Id$", "b"}, "vend: branch of 1.1", "1.1.1.1");
    r.edit("1.1.1.1", false, {"v1", "$Id$", "b", "b"}, "vend: on it", "1.1.1.2");
    r.edit("1.1", true, {"w", "v1", "$Id$"}, "vend: second branch of 1.1", "1.1.2.1");
    r.edit("", false, {"v2", "$Id$"}, "vend: second", "1.2", {"MR201"});
    r.edit("1.1.1.1", false, {"v1", "b", "$Id$"}, "vend: from the branch's middle", "1.1.3.1");
    r.edit("2", false, {"v3", "$Id$"}, "vend: release two", "2.1");
}

// A random tree of trunk and branch deltas, many of them siblings.
void random_tree(road_history &r)
{
    std::vector<std::string> base = numbered("line ", 12);
    r.create(base, "tree: start");
    std::mt19937 rng(16);
    std::map<std::string, std::vector<std::string>> texts {{"1.1", base}};
    std::vector<std::string> sids {"1.1"};
    for (int i = 0; i < 20; ++i) {
        std::string from = sids[rng() % sids.size()];
        std::vector<std::string> next = mutate(texts[from], rng, i);
        std::string made = r.edit(from, rng() % 3 == 0, next, "tree: edit " + std::to_string(i));
        ASSERT_FALSE(made.empty());
        texts[made] = next;
        sids.push_back(made);
    }
}

struct local_time {
    int year, month, day, hour, minute;
};

// The n-th time of a history: every 37 days and an hour from the start,
// across summer time and into 2000, at hours that no clock change touches.
local_time nth_time(local_time start, std::size_t n)
{
    std::tm t {};
    t.tm_year = start.year - 1900;
    t.tm_mon = start.month - 1;
    t.tm_mday = start.day + static_cast<int>(37 * n);
    t.tm_hour = start.hour + static_cast<int>(n % 9);
    t.tm_min = start.minute;
    time_t s = timegm(&t);
    gmtime_r(&s, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min};
}

// The user of the n-th delta of a history.
std::string nth_user(std::size_t n)
{
    const char *users[] = {"ann", "bob", "carl", "dora"};
    return users[n % 4];
}

std::string sccs_time(const local_time &t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:00", t.year % 100, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

std::string log_of(const made_delta &d)
{
    if (d.mrs.empty())
        return d.comment;
    std::string log = "MR numbers:\n";
    for (const std::string &mr : d.mrs)
        log += mr + "\n";
    return log + "\n" + d.comment;
}

TEST(GitRoad, EverySccsDeltaArrivesInGitAndCvs)
{
    NEEDS_TOOLS(cssc("admin"), cssc("delta"), cssc("get"), "cvs-fast-export", "cvs", "git");
    scratch_dir dir;
    road_history nest {{dir, "nest.c", {}}, {}}, vend {{dir, "vend.txt", {}}, {}},
        tree {{dir, "tree.txt", {}}, {}};
    nested(nest);
    vendor(vend);
    random_tree(tree);
    const std::pair<road_history *, local_time> histories[] = {
        {&nest, {1999, 6, 1, 9, 0}}, {&vend, {1999, 6, 5, 10, 30}}, {&tree, {1998, 2, 10, 8, 15}}};
    // The archives go where cvs-fast-export and cvs read them in place.
    write_file(dir / "rcs.rc", "rcspath = %d/RCS/%f,v\nrcscompat\n");
    std::map<std::string, std::map<std::string, std::string>> rev_of, symbols_of;
    for (const auto &[r, start] : histories) {
        // Table order is newest first.
        const local_time from = start;
        auto time_of = [from](std::size_t k, std::size_t n) { return sccs_time(nth_time(from, n - 1 - k)); };
        std::size_t count = r->made.size();
        set_delta_times(dir, r->h.sfile(), time_of,
                        [count](std::size_t k) { return nth_user(count - 1 - k); });
        scoped_tz tz(kTzEastern);
        run_result t = run_tolmach(dir.path(), {"-v", r->h.sfile()});
        ASSERT_EQ(t.status, 0) << t.err;
        std::string archive = read_file(dir / ("RCS/" + r->h.name + ",v"));
        rev_of[r->h.name] = revision_map(t.err, sccs_sids(read_file(dir / r->h.sfile())));
        symbols_of[r->h.name] = git_road::archive_symbols(archive);
    }

    git_road::repository repo(dir / "RCS", dir / "git");
    ASSERT_TRUE(repo.whole());
    git_road::cvs_root cvs(dir / "cvsroot");
    cvs.add_module("mod", dir / "RCS");

    for (const auto &[r, start] : histories) {
        const std::string &name = r->h.name;
        for (std::size_t n = 0; n < r->made.size(); ++n) {
            const made_delta &d = r->made[n];
            std::string rev = rev_of[name][d.sid];
            std::string what = "SCCS " + d.sid + " of " + name + " (archive " + rev + ")";
            run_result get =
                run_program({cssc("get"), "-k", "-p", "-s", "-r" + d.sid, r->h.sfile()}, in_dir(dir.path()));
            ASSERT_EQ(get.status, 0) << get.err;
            git_road::expected_revision want;
            want.what = what;
            want.ref = git_road::git_branch(symbols_of[name], rev);
            want.path = name;
            want.content = get.out;
            want.author = nth_user(n);
            local_time t = nth_time(start, n);
            want.time = instant_in(kTzEastern, t.year, t.month, t.day, t.hour, t.minute, 0);
            want.log_part = log_of(d);
            EXPECT_TRUE(git_road::arrived(repo, want));
            git_road::run_result co = cvs.checkout("mod/" + name, rev);
            EXPECT_EQ(co.status, 0) << what << ": " << co.err;
            EXPECT_EQ(co.out, get.out) << what << " from cvs";
        }
    }

    // Every symbol is a branch tag for cvs, and the newest text of its
    // branch is what git's branch ends with.
    std::vector<std::string> branches = repo.branches();
    for (auto &[name, symbols] : symbols_of)
        for (const auto &[symbol, number] : symbols) {
            std::string ref = number.find(".0.") == std::string::npos ? "import-" + number : symbol;
            EXPECT_EQ(std::count(branches.begin(), branches.end(), ref), 1) << symbol << " of " << name;
            git_road::run_result co = cvs.checkout("mod/" + name, symbol), git = repo.file_at(ref, name);
            EXPECT_EQ(co.status, 0) << symbol << " of " << name << ": " << co.err;
            EXPECT_EQ(co.out, git.out) << symbol << " of " << name << " in cvs and in git";
        }
}

} // namespace
