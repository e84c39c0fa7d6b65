// The road from PVCS to git: an archive with two branches and a branch of
// a branch, converted by birrow with rcscompat under a known zone, carried
// into git by cvs-fast-export and read back by cvs.  Every revision must
// arrive with its text, author, instant and log on its branch.
#include "common/testing/git_road.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/testing/tz_fixture.h"
#include "testing/needs_tool.h"
#include "pvcs/testing/pvcs_fixture.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using pvcs_fixture::dos_date;
using pvcs_fixture::revision;

TEST(GitRoad, EveryPvcsRevisionArrivesInGitAndCvs)
{
    NEEDS_TOOLS("cvs-fast-export", "cvs", "git");
    rcs_testing::scratch_dir dir {"birrow-test"};
    for (const char *sub : {"tmp", "root"})
        ::mkdir((dir / sub).c_str(), 0755);

    // Check-in order, a month and a day apart, across summer time and into
    // 2000 at hours that no clock change touches; one label has the name a
    // branch would get.
    pvcs_fixture::history h;
    h.labels = {{"pvcs_1_1_1", "1.2"}};
    struct {
        const char *number, *author;
        std::vector<std::string> lines;
    } made[] = {
        {"1.1", "ann", {"a", "b", "c"}},
        {"1.2", "bob", {"a", "b2", "c"}},
        {"1.2.1.1", "carl", {"a", "x", "c"}},
        {"1.2.2.1", "dora", {"s", "a", "b2", "c"}},
        {"1.2.1.2", "ann", {"a", "x", "y", "c"}},
        {"1.3", "bob", {"a", "b3", "c", "d"}},
        {"1.2.1.1.1.1", "carl", {"a", "x", "c", "deep"}},
        {"1.2.2.2", "dora", {"s", "a", "c"}},
        {"1.4", "ann", {"a", "b4"}},
        {"1.2.1.3", "bob", {"a", "x", "y"}},
    };
    for (std::size_t n = 0; n < std::size(made); ++n) {
        revision r;
        r.number = made[n].number;
        for (const std::string &line : made[n].lines)
            r.text += line + "\n";
        r.author = made[n].author;
        r.log = "check-in " + std::to_string(n) + " as " + r.number + "\n";
        int month = 6 + static_cast<int>(n) * 13 / 10;
        r.date = {1999 + (month - 1) / 12,
                  (month - 1) % 12 + 1,
                  1 + static_cast<int>(n) * 2,
                  9 + static_cast<int>(n),
                  30,
                  2 * static_cast<int>(n)};
        h.revisions.push_back(r);
    }
    ASSERT_TRUE(rcs_testing::write_file(dir / "t.arc", pvcs_fixture::write_history(h)));
    // The archive goes where cvs-fast-export and cvs read it in place.
    ASSERT_TRUE(rcs_testing::write_file(dir / "rcs.rc", "rcspath = %d/RCS/%f,v\nrcscompat\n"));
    rcs_testing::run_options o;
    o.dir = dir.path();
    o.env = {"PATH=/usr/bin:/bin", "TMPDIR=" + dir / "tmp", "ROOTDIR=" + dir / "root", "LOGNAME=tester",
             std::string("TZ=") + kTzEastern};
    rcs_testing::run_result b = rcs_testing::run_program({BIRROW_PATH, "t.arc"}, o);
    ASSERT_EQ(b.status, 0) << b.err;
    std::string archive = rcs_testing::read_file(dir / "RCS/hello.c,v");
    std::map<std::string, std::string> symbols = git_road::archive_symbols(archive);
    EXPECT_EQ(symbols["pvcs_1_1_1"], "1.2") << "the label keeps its name";

    git_road::repository repo(dir / "RCS", dir / "git");
    ASSERT_TRUE(repo.whole());
    git_road::cvs_root cvs(dir / "cvsroot");
    cvs.add_module("mod", dir / "RCS");

    for (const revision &r : h.revisions) {
        git_road::expected_revision want;
        want.what = "PVCS revision " + r.number;
        want.ref = git_road::git_branch(symbols, r.number);
        want.path = "hello.c";
        want.content = r.text;
        want.author = r.author;
        want.time = instant_in(kTzEastern, r.date.year, r.date.month, r.date.day, r.date.hour, r.date.minute,
                               r.date.second);
        want.log_part = r.log.substr(0, r.log.size() - 1);
        EXPECT_TRUE(git_road::arrived(repo, want));
        git_road::run_result co = cvs.checkout("mod/hello.c", r.number);
        EXPECT_EQ(co.status, 0) << r.number << ": " << co.err;
        EXPECT_EQ(co.out, r.text) << r.number << " from cvs";
    }
    std::vector<std::string> branches = repo.branches();
    for (const char *name : {"pvcs_1_1_0", "pvcs_1_1_1-2", "pvcs_1_1_0_0_0"})
        EXPECT_EQ(std::count(branches.begin(), branches.end(), name), 1) << name;
}

} // namespace
