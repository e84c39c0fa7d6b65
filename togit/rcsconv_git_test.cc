// rcsconv-git over a tree shaped like a received one: SCCS histories made
// with CSSC (several directories, mixed-case names, a branch, a binary
// history, one outside SCCS/, deltas from before 1982, one in a repeated
// clock hour, one history no tool reads), an empty SCCS/, an RCS/ already
// holding an old and a damaged archive, and PVCS archives with a label on
// every file and one on some files only.  Every delta must arrive on its
// branch with its text, author and instant, the tree must stay as it was,
// and a run that cannot be trusted must say so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/testing/git_road.h"
#include "common/testing/tz_fixture.h"
#include "pvcs/testing/pvcs_fixture.h"
#include "sccs/testing/cssc_history.h"
#include "testing/files.h"
#include "testing/needs_tool.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

const char kZone[] = "America/Los_Angeles";

struct made_delta {
    std::string sid, comment, user, when; // when: SCCS "yy/mm/dd hh:mm:ss", local time of kZone
    std::vector<std::string> text;
    bool branch; // made on a new branch of from
    std::string from;

    made_delta(std::string s, std::string c, std::string u, std::string w, std::vector<std::string> t,
               bool b = false, std::string f = "")
        : sid(std::move(s)),
          comment(std::move(c)),
          user(std::move(u)),
          when(std::move(w)),
          text(std::move(t)),
          branch(b),
          from(std::move(f))
    {
    }
};

struct made_history {
    std::string name, place; // working name; where the s-file goes under SOURCE
    std::string git_path;
    std::vector<made_delta> deltas; // creation order
    std::string admin_args;
};

// The histories of the tree.  Main.c has every delta before 1982, one at
// 01:30 on 1980-10-26, when the clocks of kZone went back from 02:00 to
// 01:00 (its first occurrence, still on summer time, is meant).
std::vector<made_history> sccs_histories()
{
    return {
        {"Main.c",
         "src/SCCS/s.Main.c",
         "src/Main.c",
         {{"1.1", "main: first", "ann", "79/03/01 10:00:00", {"int main;", "$Id$"}},
          {"1.2", "main: second", "bob", "79/11/15 14:20:00", {"int main;", "$Id$", "two"}},
          {"1.2.1.1", "main: on a branch", "carl", "80/10/26 01:30:00", {"int main;", "b"}, true, "1.2"},
          {"1.2.1.2",
           "main: the branch again",
           "ann",
           "81/06/30 23:59:59",
           {"int main;", "b", "bb"},
           false,
           "1.2.1.1"},
          {"1.3", "main: third", "dora", "81/12/31 12:00:00", {"int main;", "three"}}},
         ""},
        {"util.H",
         "src/lib/SCCS/s.util.H",
         "src/lib/util.H",
         {{"1.1", "util: first", "eve", "90/01/02 03:04:05", {"#define U 1"}},
          {"1.2", "util: second", "eve", "95/07/04 12:00:00", {"#define U 2", "@ at @"}}},
         ""},
        {"README",
         "doc/s.README",
         "doc/README",
         {{"1.1", "readme: outside SCCS", "fred", "85/05/05 05:05:05", {"Read me."}}},
         ""},
        {"logo.gif",
         "bin/SCCS/s.logo.gif",
         "bin/logo.gif",
         {{"1.1", "logo: binary", "gina", "88/08/08 08:08:08", {std::string("GIF\0\1\2", 6)}},
          {"1.2", "logo: binary again", "gina", "89/09/09 09:09:09", {std::string("GIF\0\3\4", 6)}}},
         "-b"},
    };
}

// Makes the history in the scratch directory make, with its times and
// users, and moves it to its place under source.
void make_history(const scratch_dir &make, const std::string &source, const made_history &m)
{
    cssc_history h {make, m.name, {}};
    h.create(m.deltas[0].text, m.deltas[0].comment, m.admin_args.empty() ? "-fb" : "-fb " + m.admin_args);
    for (std::size_t i = 1; i < m.deltas.size(); ++i) {
        const made_delta &d = m.deltas[i];
        ASSERT_EQ(h.edit(d.from, d.branch, d.text, d.comment), d.sid);
    }
    const std::size_t count = m.deltas.size();
    set_delta_times(
        make, h.sfile(), [&](std::size_t k, std::size_t) { return m.deltas[count - 1 - k].when; },
        [&](std::size_t k) { return m.deltas[count - 1 - k].user; });
    std::string to = source + "/" + m.place;
    ASSERT_TRUE(make_dirs(to.substr(0, to.rfind('/'))));
    ASSERT_EQ(std::rename((make / h.sfile()).c_str(), to.c_str()), 0);
}

long long instant_of(const std::string &sccs_when)
{
    int y, mo, d, h, mi, s;
    std::sscanf(sccs_when.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    long long t = instant_in(kZone, 1900 + y, mo, d, h, mi, s);
    // In an hour that the clock repeats, its first occurrence.
    scoped_tz tz(kZone);
    std::time_t earlier = static_cast<std::time_t>(t - 3600);
    std::tm local {};
    localtime_r(&earlier, &local);
    if (local.tm_hour == h && local.tm_min == mi && local.tm_sec == s)
        return t - 3600;
    return t;
}

pvcs_fixture::revision pvcs_rev(const char *number, const char *text, const char *author, int day)
{
    pvcs_fixture::revision r;
    r.number = number;
    r.text = text;
    r.author = author;
    r.log = std::string("pvcs ") + author + " " + number + "\n";
    r.date = {1996, 3, day, 9, 0, 0};
    return r;
}

// Two PVCS archives: REL1 labels both heads, BETA1 the first revision of
// alpha.c alone.
void make_pvcs(const std::string &source)
{
    ASSERT_TRUE(make_dirs(source + "/pv/arch"));
    pvcs_fixture::history alpha;
    alpha.work_name = "ALPHA.C";
    alpha.revisions = {pvcs_rev("1.1", "alpha one\n", "hal", 1), pvcs_rev("1.2", "alpha two\n", "hal", 3)};
    alpha.labels = {{"REL1", "1.2"}, {"BETA1", "1.1"}};
    ASSERT_TRUE(write_file(source + "/pv/arch/alpha.c_v", pvcs_fixture::write_history(alpha)));
    pvcs_fixture::history beta;
    beta.work_name = "beta.c";
    beta.revisions = {pvcs_rev("1.1", "beta one\n", "ivy", 2), pvcs_rev("1.2", "beta two\n", "ivy", 4)};
    beta.labels = {{"REL1", "1.2"}};
    ASSERT_TRUE(write_file(source + "/pv/arch/Beta.ARC", pvcs_fixture::write_history(beta)));
}

// The rest of a received tree: a history no tool reads, an empty SCCS/,
// and archives of another tool's in RCS/, one of them damaged.
void make_clutter(const std::string &source)
{
    ASSERT_TRUE(make_dirs(source + "/empty/SCCS") && make_dirs(source + "/src/RCS"));
    ASSERT_TRUE(write_file(source + "/src/SCCS/s.broken", "\001h00000\n\001s broken\n"));
    ASSERT_TRUE(
        write_file(source + "/src/RCS/old.c,v",
                   "head 1.1;\naccess;\nsymbols OLD:1.1.0.2;\nlocks; strict;\n\n1.1\ndate 90.01.01.00.00.00;"
                   " author old; state Exp;\nbranches;\nnext ;\n\ndesc\n@@\n\n1.1\nlog\n@old@\ntext\n@old "
                   "text\n@\n"));
    ASSERT_TRUE(write_file(source + "/src/RCS/bad.c,v", "head 1.9;\naccess;\nsymbols;\n\n1.9\ndate"));
}

// Every file under dir with its mode and bytes, and every directory.
std::map<std::string, std::string> snapshot(const std::string &dir)
{
    std::map<std::string, std::string> all;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
        struct stat st;
        ::lstat(e.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtime);
        if (e.is_regular_file())
            what += " " + read_file(e.path());
        all[e.path().string()] = what;
    }
    return all;
}

run_result rcsconv_git(const std::vector<std::string> &args, const std::string &tmp,
                       std::vector<std::string> extra_env = {})
{
    std::vector<std::string> argv = {RCSCONV_GIT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    extra_env.push_back("TMPDIR=" + tmp);
    extra_env.push_back("HOME=" + tmp);
    extra_env.push_back("RCSCONV_CSSC_DIR=" CSSC_DIR);
    run_options o;
    o.env = environment_without({"TMPDIR", "HOME", "TZ", "GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE",
                                 "RCSCONV_GIT_TEST_HOOK", "RCSPATH"});
    // A variable given here replaces the one of this process.
    for (const std::string &e : extra_env)
        std::erase_if(*o.env, [&](const std::string &v) {
            return v.substr(0, v.find('=')) == e.substr(0, e.find('='));
        });
    o.env->insert(o.env->end(), extra_env.begin(), extra_env.end());
    o.timeout_seconds = 600;
    return run_program(argv, o);
}

#define NEEDS_ROAD_TOOLS()                                                                                   \
    NEEDS_TOOLS(cssc("admin"), cssc("delta"), cssc("get"), cssc("prs"), "co", "cvs-fast-export", "git");     \
    if (!file_exists(std::string("/usr/share/zoneinfo/") + kZone))                                           \
    GTEST_SKIP() << "no zone " << kZone

TEST(RcsconvGit, ReceivedTreeArrivesWholeAndStaysUntouched)
{
    NEEDS_ROAD_TOOLS();
    scratch_dir dir {"rcsconv-git"};
    const std::string source = dir / "received", tmp = dir / "tmp", git = dir / "git", keep = dir / "keep";
    ASSERT_TRUE(make_dirs(source) && make_dirs(tmp));
    scratch_dir make {"rcsconv-git-make"};
    const std::vector<made_history> histories = sccs_histories();
    for (const made_history &m : histories)
        make_history(make, source, m);
    make_pvcs(source);
    make_clutter(source);
    ASSERT_TRUE(take_write_away(source));
    const auto before = snapshot(source);

    run_result r = rcsconv_git({"--tz", kZone, "--jobs", "3", "--keep", keep, source, git}, tmp);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("7 histories found in " + source + " (5 SCCS, 2 PVCS)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("6 carried into " + git + ", 14 deltas verified\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 history refused by the converters:\n  ./src/SCCS/s.broken: tolmach: "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("every history that could be read arrived whole\n"), std::string::npos) << r.out;
    EXPECT_EQ(snapshot(source), before) << "SOURCE was changed";
    EXPECT_TRUE(list_dir(tmp).empty());

    git_road::repository repo(git);
    for (const made_history &m : histories) {
        std::string archive = read_file(
            keep + "/archives/" + m.git_path.substr(0, m.git_path.rfind('/') + 1) + "RCS/" + m.name + ",v");
        std::map<std::string, std::string> symbols = git_road::archive_symbols(archive);
        for (const made_delta &d : m.deltas) {
            run_result get =
                run_program({cssc("get"), "-k", "-p", "-s", "-r" + d.sid, source + "/" + m.place});
            ASSERT_EQ(get.status, 0) << get.err;
            git_road::expected_revision want;
            want.what = "SCCS " + d.sid + " of " + m.place;
            want.ref = git_road::git_branch(symbols, d.sid);
            want.path = m.git_path;
            want.content = get.out;
            want.author = d.user;
            want.time = instant_of(d.when);
            want.log_part = d.comment;
            EXPECT_TRUE(git_road::arrived(repo, want));
        }
    }
    // 01:30 of the repeated hour is its first occurrence: 08:30 UTC.
    EXPECT_EQ(instant_of("80/10/26 01:30:00"), 341397000);
    EXPECT_EQ(read_file(git + "/src/Main.c"), "int main;\nthree\n") << "master is checked out";

    for (const auto &[path, author, number, text, day] :
         std::vector<std::tuple<std::string, std::string, std::string, std::string, int>> {
             {"pv/arch/ALPHA.C", "hal", "1.1", "alpha one\n", 1},
             {"pv/arch/ALPHA.C", "hal", "1.2", "alpha two\n", 3},
             {"pv/arch/beta.c", "ivy", "1.2", "beta two\n", 4}}) {
        git_road::expected_revision want;
        want.what = "PVCS " + number + " of " + path;
        want.ref = "master";
        want.path = path;
        want.content = text;
        want.author = author;
        want.time = instant_in(kZone, 1996, 3, day, 9, 0, 0);
        want.log_part = "pvcs " + author + " " + number;
        EXPECT_TRUE(git_road::arrived(repo, want));
    }
    // The label on every file is a tag; the one on alpha.c alone too, of
    // exactly the revision it labels.
    EXPECT_EQ(repo.file_at("REL1", "pv/arch/beta.c").out, "beta two\n");
    EXPECT_EQ(repo.file_at("REL1", "pv/arch/ALPHA.C").out, "alpha two\n");
    EXPECT_EQ(repo.git({"rev-parse", "-q", "--verify", "refs/tags/BETA1"}).status, 0);
    EXPECT_EQ(repo.git({"rev-parse", "-q", "--verify", "refs/heads/BETA1"}).status, 1);
    EXPECT_EQ(repo.file_at("BETA1", "pv/arch/ALPHA.C").out, "alpha one\n");
    EXPECT_NE(repo.file_at("BETA1", "pv/arch/beta.c").status, 0);

    // The archives that were in the tree are not taken.
    std::string every_path = repo.git({"log", "--all", "--format=", "--name-only"}).out;
    EXPECT_EQ(every_path.find("old.c"), std::string::npos) << every_path;
    EXPECT_EQ(every_path.find("bad.c"), std::string::npos) << every_path;
    EXPECT_EQ(repo.git({"rev-parse", "-q", "--verify", "refs/heads/OLD"}).status, 1);
}

// Histories that cannot arrive whole are named, with exit status 1: two
// spoiled between their conversion and the check (in their archives: a
// text, a date), one with a date git cannot hold, and the second of two
// that give one file.
TEST(RcsconvGit, HistoriesThatDoNotArriveAreNamed)
{
    NEEDS_ROAD_TOOLS();
    scratch_dir dir {"rcsconv-git"};
    const std::string source = dir / "tree", tmp = dir / "tmp";
    ASSERT_TRUE(make_dirs(source) && make_dirs(tmp));
    scratch_dir make {"rcsconv-git-make"};
    std::vector<made_history> histories = {sccs_histories()[1], sccs_histories()[2], sccs_histories()[2],
                                           sccs_histories()[2]};
    histories[2].place = "doc/SCCS/s.README";
    histories[3].name = "old";
    histories[3].place = "s.old";
    histories[3].deltas[0].when = "69/12/31 23:00:00";
    for (const made_history &m : histories)
        make_history(make, source, m);
    // The hook spoils util.H's text and README's date.
    run_result r = rcsconv_git(
        {"--tz", "UTC", source, dir / "git"}, tmp,
        {"RCSCONV_GIT_TEST_HOOK=cd archives && chmod u+w src/lib/RCS/util.H,v doc/RCS/README,v && "
         "sed -i 's/define U 2/define U 3/' src/lib/RCS/util.H,v && "
         "sed -i 's/85[.]05[.]05[.]/85.05.06./' doc/RCS/README,v"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(
        r.out.find("4 histories did not arrive whole:\n"
                   "  ./doc/s.README: gives doc/README, which ./doc/SCCS/s.README gives already\n"
                   "  ./s.old: has dates before 1970, which git cannot hold\n"
                   "  ./doc/SCCS/s.README: revisions in git under another author or time: on master: 1.1\n"
                   "  ./src/lib/SCCS/s.util.H: SCCS delta 1.2: get gives another text than the "
                   "archive's revision 1.2\n"),
        std::string::npos)
        << r.out;
    EXPECT_TRUE(list_dir(tmp).empty()) << "the scratch tree is removed";
}

// Histories that all lie in one directory keep it in their paths.
TEST(RcsconvGit, CommonDirectoryStaysInThePaths)
{
    NEEDS_ROAD_TOOLS();
    scratch_dir dir {"rcsconv-git"};
    const std::string source = dir / "tree", tmp = dir / "tmp";
    ASSERT_TRUE(make_dirs(source) && make_dirs(tmp));
    scratch_dir make {"rcsconv-git-make"};
    made_history m = sccs_histories()[1];
    m.place = "one/two/SCCS/s.util.H";
    make_history(make, source, m);
    run_result r = rcsconv_git({"--tz", "UTC", source, dir / "git"}, tmp);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir / "git/one/two/util.H"), "#define U 2\n@ at @\n");
}

TEST(RcsconvGit, RefusalsBeforeAnythingIsWritten)
{
    scratch_dir dir {"rcsconv-git"};
    const std::string source = dir / "tree", tmp = dir / "tmp", full = dir / "full";
    for (const std::string &d : {source, tmp, full, dir / "tools"})
        ASSERT_TRUE(make_dirs(d)) << d;
    ASSERT_TRUE(write_file(full + "/x", "mine\n"));
    // Programs enough to reach the check of the tools, cvs-fast-export not among them.
    for (const char *tool : {"bash", "env", "dirname", "readlink", "nproc", "git", "realpath"}) {
        run_result which = run_program({"sh", "-c", std::string("command -v ") + tool});
        std::string at = which.out.substr(0, which.out.find('\n'));
        ASSERT_TRUE(make_link(at, dir / (std::string("tools/") + tool))) << tool;
    }
    const struct {
        std::vector<std::string> args;
        std::string message;
        std::vector<std::string> env;
    } cases[] = {
        {{}, "rcsconv-git: give SOURCE and GITDIR\nUsage: rcsconv-git [--tz ZONE]", {}},
        {{"--jobs", "0", source, dir / "g"}, "--jobs takes a number from 1 to 9999, not \"0\"", {}},
        {{"--frobnicate", source, dir / "g"}, "unknown option \"--frobnicate\"", {}},
        {{"--tz", "Nowhere/Special", source, dir / "g"}, "unknown time zone \"Nowhere/Special\"", {}},
        {{source, full}, full + " exists and is not empty: give a new or empty directory", {}},
        {{dir / "missing", dir / "g"}, dir / "missing" + ": no such directory", {}},
        {{source, source + "/git"}, source + "/git is inside SOURCE, which is only read", {}},
        {{source, dir / "g"},
         "cvs-fast-export is not installed (Debian package cvs-fast-export)",
         {"PATH=" + dir / "tools"}},
    };
    run_result version = rcsconv_git({"--version"}, tmp), help = rcsconv_git({"--help"}, tmp);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("rcsconv-git (rcsconv) ", 0), 0u) << version.out;
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: rcsconv-git [--tz ZONE] [--jobs N] [--keep DIR] SOURCE GITDIR\n", 0),
              0u);
    for (const auto &c : cases) {
        run_result r = rcsconv_git(c.args, tmp, c.env);
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(list_dir(full), std::vector<std::string> {"x"});
        EXPECT_FALSE(file_exists(dir / "g"));
        EXPECT_TRUE(list_dir(tmp).empty());
        EXPECT_TRUE(list_dir(source).empty());
    }
}

} // namespace
