// Histories made with the real SCCS tools, converted by tolmach and read
// back with the real RCS tools: every revision's text must come out
// exactly as SCCS gives it.
#include <gtest/gtest.h>

#include <pwd.h>
#include <random>
#include <unistd.h>
#include <regex>

#include "sccs/testing/cssc_history.h"
#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

// The login name of this process's effective user.
std::string user_name()
{
    const passwd *pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

// A command line for /bin/sh, run in dir.
run_result sh(const scratch_dir &dir, const std::string &command)
{
    return run_program({"/bin/sh", "-c", command}, in_dir(dir.path()));
}

// Converts the history and compares every revision with SCCS's own text.
// Returns the archive text.
std::string convert_and_compare(const scratch_dir &dir, const cssc_history &h,
                                const std::string &options = "-O")
{
    run_result t = run_tolmach(dir.path(), split_words("-v " + options + " " + h.sfile()));
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.out, "");
    std::string archive = read_file(dir / ("rcs/" + h.name));
    expect_same_revisions(dir, h.sfile(), archive, t.err);
    return archive;
}

std::string rlog_of(const scratch_dir &dir, const std::string &name)
{
    std::string copy = dir / (name + ".log,v");
    write_file(copy, depth_first_copy(read_file(dir / ("rcs/" + name))));
    run_result r = run_program({"rlog", copy}, in_dir(dir.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    std::remove(copy.c_str());
    return r.out;
}

TEST(TolmachCssc, TrunkHistoryWithReleasesMrNumbersUsersAndDefault)
{
    NEEDS_CSSC_AND_RCS();
    scratch_dir dir;
    cssc_history h {dir, "prog.c", {}};
    std::vector<std::string> v = numbered("line ", 12);
    h.create(v, "initial import", "-fv -mMR1 -aalice -abob -a" + user_name() + " -acarol");
    std::mt19937 rng(7);
    for (int i = 0; i < 6; ++i) {
        v = mutate(v, rng, i);
        h.edit("", false, v, "change " + std::to_string(i) + "\nsecond line @",
               "mr" + std::to_string(i) + " x" + std::to_string(i));
    }
    v = mutate(v, rng, 50);
    EXPECT_EQ(h.edit("2", false, v, "release two", "r2"), "2.1");
    v = mutate(v, rng, 51);
    h.edit("", false, v, "after release", "r3");
    ASSERT_EQ(run_program({cssc("admin"), "-fd1.5", h.sfile()}, in_dir(dir.path())).status, 0);

    std::string archive = convert_and_compare(dir, h);
    // The access list is the user list in reverse.
    std::string sfile = read_file(dir / h.sfile());
    std::size_t u = sfile.find("\001u\n") + 3;
    std::istringstream users(sfile.substr(u, sfile.find("\001U\n") - u));
    std::vector<std::string> names;
    for (std::string n; users >> n;)
        names.insert(names.begin(), n);
    ASSERT_EQ(names.size(), 4u);
    std::string access;
    for (const std::string &n : names)
        access += (access.empty() ? "" : " ") + n;
    EXPECT_EQ(archive.rfind("head     2.2;\nbranch   1.5;\naccess   " + access +
                                ";\nsymbols  ;\n"
                                "locks    ;\ncomment  @ * @;\n\n",
                            0),
              0u)
        << archive.substr(0, 200);
    std::string log = rlog_of(dir, h.name);
    EXPECT_NE(log.find("branch: 1.5\n"), std::string::npos) << log;
    EXPECT_NE(log.find("revision 1.3\ndate: "), std::string::npos);
    EXPECT_NE(log.find("MR numbers:\nmr1\nx1\n\nchange 1\nsecond line @\n"), std::string::npos) << log;
    EXPECT_NE(log.find("MR numbers:\nMR1\n\ninitial import\n"), std::string::npos) << log;
    // Dates of this century keep their four-digit year.
    std::smatch m;
    std::string year = "20";
    ASSERT_TRUE(std::regex_search(archive, m, std::regex("date     ([0-9]+)\\.")));
    EXPECT_EQ(m[1].str().size(), 4u);
    EXPECT_EQ(m[1].str().substr(0, 2), year);
    EXPECT_EQ(log.find("access list:\n\t" + names[0] + "\n"), log.find("access list:\n"));
}

TEST(TolmachCssc, BranchesFromTrunkAndBranchDeltasRenumbered)
{
    NEEDS_CSSC_AND_RCS();
    scratch_dir dir;
    cssc_history h {dir, "tree.txt", {}};
    std::vector<std::string> v = numbered("base ", 20);
    h.create(v, "start", "-fb");
    std::mt19937 rng(11);
    std::map<std::string, std::vector<std::string>> texts;
    texts["1.1"] = v;
    std::vector<std::string> sids {"1.1"};
    for (int i = 0; i < 40; ++i) {
        const std::string from = sids[rng() % sids.size()];
        bool branch = rng() % 3 == 0;
        std::vector<std::string> next = mutate(texts[from], rng, i);
        std::string made = h.edit(from, branch, next, "edit " + std::to_string(i) + " from " + from);
        ASSERT_FALSE(made.empty());
        texts[made] = next;
        sids.push_back(made);
    }
    std::string archive = convert_and_compare(dir, h);
    split_archive parts = split_nodes(archive);
    // Trunk nodes first, highest down, then branch nodes ascending.
    bool in_branches = false;
    for (std::size_t i = 0; i < parts.nodes.size(); ++i) {
        bool trunk = std::count(parts.nodes[i].rev.begin(), parts.nodes[i].rev.end(), '.') == 1;
        if (!trunk)
            in_branches = true;
        EXPECT_FALSE(trunk && in_branches) << parts.nodes[i].rev;
    }
    EXPECT_TRUE(in_branches);
}

TEST(TolmachCssc, BranchOfBranchDeltaBecomesSubBranch)
{
    NEEDS_CSSC_AND_RCS();
    scratch_dir dir;
    cssc_history h {dir, "sub.c", {}};
    h.create(numbered("l", 6), "one", "-fb");
    EXPECT_EQ(h.edit("", false, numbered("m", 6), "two"), "1.2");
    EXPECT_EQ(h.edit("1.2", true, {"b1", "l2", "l3"}, "branch one"), "1.2.1.1");
    EXPECT_EQ(h.edit("1.2.1.1", false, {"b1", "b2", "l3"}, "branch two"), "1.2.1.2");
    EXPECT_EQ(h.edit("1.2.1.1", false, {"b1", "c1", "l3", "c2"}, "from the middle"), "1.2.2.1");
    EXPECT_EQ(h.edit("1.2", true, {"d1"}, "third branch"), "1.2.3.1");
    EXPECT_EQ(h.edit("", false, numbered("n", 4), "three"), "1.3");

    std::string archive = convert_and_compare(dir, h);
    std::string expect_nodes = "\n1.2.1.1\n";
    EXPECT_NE(archive.find(expect_nodes), std::string::npos);
    // The newer branch from 1.2 gets branch 1; the branch grown from the
    // middle of 1.2.1 nests under 1.2.2.1.
    EXPECT_NE(archive.find("\n1.2\ndate"), std::string::npos);
    split_archive parts = split_nodes(archive);
    std::map<std::string, archive_node> nodes;
    for (const archive_node &n : parts.nodes)
        nodes[n.rev] = n;
    ASSERT_EQ(nodes.count("1.2"), 1u);
    EXPECT_EQ(nodes["1.2"].branches, (std::vector<std::string> {"1.2.1.1", "1.2.2.1"}));
    EXPECT_EQ(nodes["1.2.2.1"].next, "1.2.2.2");
    EXPECT_EQ(nodes["1.2.2.1"].branches, (std::vector<std::string> {"1.2.2.1.1.1"}));
    EXPECT_EQ(nodes["1.3"].next, "1.2");
    // Deltatexts: branch 1.2.2 (older) is written before branch 1.2.1.
    EXPECT_LT(archive.find("\n\n1.2.2.1\nlog\n"), archive.find("\n\n1.2.1.1\nlog\n"));
}

TEST(TolmachCssc, JointEditAndStrictLocks)
{
    NEEDS_CSSC_AND_RCS();
    scratch_dir dir;
    write_file(dir / "rcs.rc", "strictlocks\nnowriteprotect\n");
    cssc_history a {dir, "a.sh", {}};
    a.create({"echo a"}, "a", "");
    cssc_history b {dir, "b.sh", {}};
    b.create({"echo b"}, "b", "-fj");
    run_result t = run_tolmach(dir.path(), {"s.a.sh", "s.b.sh"});
    ASSERT_EQ(t.status, 0) << t.err;
    std::string aa = read_file(dir / "rcs/a.sh");
    std::string bb = read_file(dir / "rcs/b.sh");
    EXPECT_NE(aa.find("locks    ; strict;\ncomment  @# @;\n"), std::string::npos) << aa;
    EXPECT_NE(bb.find("locks    ;\ncomment  @# @;\n"), std::string::npos) << bb;
    // nowriteprotect leaves the archives writable.
    EXPECT_EQ(access((dir / "rcs/a.sh").c_str(), W_OK), 0);
}

// rmdel of a trunk delta and of a branch tip, each followed by a new delta
// of the same SID: the removed deltas are no revisions.
TEST(TolmachCssc, RemovedDeltasAndTheirSuccessorsOfTheSameSid)
{
    scratch_dir dir;
    cssc_history h {dir, "rm.c", {}};
    h.create(numbered("l", 8), "one", "-fb");
    EXPECT_EQ(h.edit("", false, {"l1", "two", "l3"}, "two"), "1.2");
    EXPECT_EQ(h.edit("", false, {"l1", "three", "l3"}, "three"), "1.3");
    EXPECT_TRUE(h.rmdel("1.3"));
    EXPECT_EQ(h.edit("", false, {"l1", "three again", "l3", "x"}, "three again"), "1.3");
    EXPECT_EQ(h.edit("1.2", true, {"b1", "two"}, "branch"), "1.2.1.1");
    EXPECT_TRUE(h.rmdel("1.2.1.1"));
    EXPECT_EQ(h.edit("1.2", true, {"b2", "two", "l3"}, "branch again"), "1.2.1.1");
    EXPECT_EQ(h.edit("", false, {"four"}, "four"), "1.4");
    std::string archive = convert_and_compare(dir, h);
    EXPECT_EQ(split_nodes(archive).nodes.size(), 5u);
    EXPECT_EQ(archive.find("three\n"), std::string::npos);
}

// Merges with get -e -i, exclusions with get -e -x, on a chain of several
// deltas: a list of an excluded delta still counts, an exclusion wins over
// an inclusion whichever is newer, an included delta brings its own lists
// but not its predecessors.
TEST(TolmachCssc, IncludedAndExcludedDeltas)
{
    scratch_dir dir;
    cssc_history h {dir, "merge.c", {}};
    h.create({"a", "b", "c", "d", "e"}, "one", "-fb");
    h.edit("", false, {"a", "b2", "c", "d", "e"}, "1.2");
    h.edit("", false, {"a", "b2", "c", "d", "e", "t3"}, "1.3");
    EXPECT_EQ(h.edit("1.2", true, {"a1", "b2", "c", "d", "e"}, "branch"), "1.2.1.1");
    h.edit("1.2.1.1", false, {"a1", "b2", "c4", "d", "e"}, "branch 2");
    struct step {
        const char *options, *made;
    } steps[] = {
        {" -i1.2.1.2", "1.4"}, {" -x1.3", "1.5"},
        {" -x1.4", "1.6"},     {" -i1.3", "1.7"},
        {" -x1.2.1.2", "1.8"}, {" -r1.2.1.2 -x1.2", "1.2.1.3"},
        {" -i1.2.1.3", "1.9"}, {" -i1.2.1.1 -x1.2", "1.10"},
    };
    for (const step &s : steps) {
        std::vector<std::string> text = h.text_with(s.options);
        text.push_back(std::string("by") + s.options);
        EXPECT_EQ(h.edit_with(s.options, text, s.options), s.made);
    }
    std::string archive = convert_and_compare(dir, h);
    EXPECT_NE(archive.find("\n1.9\nlog\n"), std::string::npos);
}

// Weaves whose blocks overlap without nesting, as merges and hand repairs
// leave them: an older delta's delete block around a newer insertion, an
// applied deletion inside a newer insertion, which does not hide it, and
// blocks that the body leaves open at its end.
TEST(TolmachCssc, OverlappingBlocksReadAsSccsReadsThem)
{
    const struct {
        const char *weave;
        std::vector<std::string> texts; // of 1.1 to 1.4
    } cases[] = {
        {"^AI 1\na\n^AD 3\nb\n^AI 4\nc\n^AD 2\ne\n^AE 2\n^AE 3\nd\n^AE 4\n^AE 1\n",
         {"a\nb\n", "a\nb\n", "a\n", "a\nc\ne\nd\n"}},
        {"^AI 1\na\n^AI 3\nb\n^AD 4\nc\n^AE 1\nd\n", {"a\n", "a\n", "a\nb\nc\nd\n", "a\nb\n"}},
    };
    for (const auto &c : cases) {
        scratch_dir dir;
        cssc_history h {dir, "lap.c", {}};
        h.create({"a"}, "one", "");
        h.edit("", false, {"a"}, "two");
        h.edit("", false, {"a"}, "three");
        h.edit("", false, {"a"}, "four");
        std::string sfile = read_file(dir / h.sfile());
        sfile = sfile.substr(0, sfile.find("\001T\n") + 3) + sccs_text(c.weave);
        write_file(dir / h.sfile(), with_checksum(sfile));
        for (int k = 0; k < 4; ++k) {
            std::string sid = "1." + std::to_string(k + 1);
            EXPECT_EQ(sh(dir, cssc("get") + " -k -p -s -r" + sid + " " + h.sfile()).out, c.texts[k])
                << sid << " of " << c.weave;
        }
        convert_and_compare(dir, h);
    }
}

// A d line without a user name: the revision is written by the stand-in.
TEST(TolmachCssc, EmptyUserName)
{
    scratch_dir dir;
    cssc_history h {dir, "nobody.c", {}};
    h.create({"a", "b"}, "one", "");
    h.edit("", false, {"a", "c"}, "two");
    std::string sfile = read_file(dir / h.sfile());
    sfile = std::regex_replace(sfile, std::regex("(\001d D 1\\.2 [0-9/]+ [0-9:]+) [^ ]+ "), "$1  ");
    write_file(dir / h.sfile(), with_checksum(sfile));
    run_result t = run_tolmach(dir.path(), split_words("-v -O " + h.sfile()));
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_NE(
        t.err.find(
            "tolmach warning: user name of SCCS revision 1.2 written as unknown in SCCS file s.nobody.c\n"),
        std::string::npos)
        << t.err;
    std::string archive = read_file(dir / "rcs/nobody.c");
    EXPECT_NE(archive.find(";  author unknown;"), std::string::npos);
    expect_same_revisions(dir, h.sfile(), archive, t.err);
}

// The entry of sid in the delta table of an SCCS text, from its s line
// to its e line.
std::string table_entry(const std::string &sfile, const std::string &sid)
{
    std::size_t d = sfile.find("\001d D " + sid + " ");
    std::size_t from = sfile.rfind("\001s ", d);
    std::size_t to = sfile.find("\001e\n", d) + 3;
    return sfile.substr(from, to - from);
}

// A delta entry repeated as damaged copies in old histories are (another
// date, another log, the user name kept or gone): skipped with a warning,
// the first entry kept as prs shows it.  A copy with another SID is
// another delta with the same serial, and the history is refused.
TEST(TolmachCssc, RepeatedDeltaEntries)
{
    const struct {
        const char *sid, *user;
        bool converts;
    } cases[] = {{"1.3", "root", true}, {"1.3", "", true}, {"1.9", "root", false}};
    for (const auto &c : cases) {
        scratch_dir dir;
        cssc_history h {dir, "rep.c", {}};
        h.create(numbered("l", 6), "one", "");
        h.edit("", false, {"l1", "two", "l3"}, "two");
        h.edit("", false, {"l1", "three", "l3", "l4"}, "three");
        h.edit("", false, {"l1", "four", "l4"}, "four");
        std::string sfile = read_file(dir / h.sfile());
        std::string first = table_entry(sfile, "1.3");
        std::string copy =
            std::regex_replace(first, std::regex("\001d D 1\\.3 [0-9/]+ [0-9:]+ [^ ]+ "),
                               std::string("\001d D ") + c.sid + " 82/10/19 10:34:19 " + c.user + " ");
        copy = std::regex_replace(copy, std::regex("\001c three\n"), "\001c copy\n");
        sfile.insert(sfile.find(first) + first.size(), copy);
        write_file(dir / h.sfile(), with_checksum(sfile));
        SCOPED_TRACE(std::string(c.sid) + " by '" + c.user + "'");
        run_result t = run_tolmach(dir.path(), split_words("-v -O " + h.sfile()));
        if (!c.converts) {
            EXPECT_NE(t.status, 0);
            EXPECT_EQ(t.err,
                      "tolmach: serial number of SCCS revision 1.9 is not unique in SCCS file s.rep.c\n");
            EXPECT_FALSE(file_exists(dir / "rcs/rep.c"));
            continue;
        }
        EXPECT_EQ(t.status, 0) << t.err;
        EXPECT_NE(
            t.err.find("tolmach warning: repeated entry of SCCS revision 1.3 skipped at line 11 of SCCS "
                       "file s.rep.c\n"),
            std::string::npos)
            << t.err;
        EXPECT_EQ(t.err.find("unknown"), std::string::npos) << t.err;
        EXPECT_EQ(sh(dir, cssc("prs") + " -r1.3 -d:C: " + h.sfile()).out, "three\n\n");
        std::string archive = read_file(dir / "rcs/rep.c");
        EXPECT_EQ(archive.find("copy"), std::string::npos);
        EXPECT_EQ(archive.find(".10.19."), std::string::npos);
        expect_same_revisions(dir, h.sfile(), archive, t.err);
    }
}

// Trunk deltas made from a revision that already had a later trunk
// successor, as a fix of an old release leaves them (here: branches that
// get -e -r4.2 made after a later release, given trunk SIDs by hand):
// each starts a branch after the predecessor's own, its descendants go on
// with it, and the trunk goes on through the highest SID.
TEST(TolmachCssc, ForkingTrunk)
{
    const struct {
        std::vector<const char *> edits; // get -e options, one delta each
        std::map<std::string, std::string> sids; // SIDs given by hand
        std::vector<std::string> forks; // SCCS revision -> RCS revision
    } cases[] = {
        {{"", "-r4", "", "-r6", "-r4.2", "", "-r4.2.1.1", "-r4.2 -b", "-r4.2.1.2"},
         {{"4.2.1.1", "4.3"}, {"4.2.1.2", "4.4"}},
         {"4.2: SCCS revision 4.3 becomes RCS revision 4.2.2.1"}},
        {{"", "-r4", "-r6", "-r4.1", "-r4.1", "-r4.1", "-r4.1.2.1", "-r4.1.3.1", "-r6.1"},
         {{"4.1.1.1", "5.1"}, {"4.1.2.1", "4.2"}, {"4.1.2.2", "4.3"}},
         {"4.1: SCCS revision 4.2 becomes RCS revision 4.1.2.1",
          "4.1: SCCS revision 5.1 becomes RCS revision 4.1.3.1"}},
    };
    for (const auto &c : cases) {
        scratch_dir dir;
        cssc_history h {dir, "fork.c", {}};
        h.create(numbered("l", 10), "one", "-fb");
        std::mt19937 rng(static_cast<unsigned>(c.edits.size() + c.sids.size()));
        int i = 0;
        for (const char *options : c.edits)
            ASSERT_FALSE(h.edit_with(options, mutate(h.text_with(options), rng, ++i), options).empty())
                << options;
        std::string sfile = read_file(dir / h.sfile());
        for (const auto &[from, to] : c.sids)
            sfile = std::regex_replace(
                sfile, std::regex("\001d D " + std::regex_replace(from, std::regex("\\."), "\\.") + " "),
                "\001d D " + to + " ");
        write_file(dir / h.sfile(), with_checksum(sfile));
        ASSERT_EQ(sh(dir, cssc("val") + " " + h.sfile()).status, 0);
        run_result t = run_tolmach(dir.path(), split_words("-v -O " + h.sfile()));
        EXPECT_EQ(t.status, 0) << t.err;
        std::string warnings;
        for (const std::string &f : c.forks)
            warnings += "tolmach warning: trunk of SCCS file s.fork.c forks at revision " + f + "\n";
        std::string warned;
        std::istringstream err(t.err);
        for (std::string l; std::getline(err, l);)
            if (l.find("warning") != std::string::npos)
                warned += l + "\n";
        EXPECT_EQ(warned, warnings);
        std::string archive = read_file(dir / "rcs/fork.c");
        expect_same_revisions(dir, h.sfile(), archive, t.err);
        EXPECT_NE(archive.find("head     6."), std::string::npos) << archive.substr(0, 80);
    }
}

// A statistics line that SCCS refuses, in a history whose text is whole:
// converted with a warning, every revision as get gives it from the
// history before the damage.
TEST(TolmachCssc, DamagedStatisticsLine)
{
    scratch_dir dir;
    cssc_history h {dir, "stats.c", {}};
    h.create(numbered("l", 4), "one", "");
    h.edit("", false, {"l1", "two"}, "two");
    std::string whole = read_file(dir / h.sfile());
    std::string damaged =
        std::regex_replace(whole, std::regex("\001s [0-9/]+\n(\001d D 1\\.1 )"), "\001s 00004/0\n$1");
    ASSERT_NE(damaged, whole);
    write_file(dir / h.sfile(), with_checksum(damaged));
    EXPECT_NE(sh(dir, cssc("get") + " -p -s " + h.sfile()).status, 0);
    run_result t = run_tolmach(dir.path(), split_words("-v -O " + h.sfile()));
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_NE(t.err.find("tolmach warning: statistics of SCCS revision 1.1 damaged at line 6 of SCCS file "
                         "s.stats.c\n"),
              std::string::npos)
        << t.err;
    write_file(dir / h.sfile(), whole);
    expect_same_revisions(dir, h.sfile(), read_file(dir / "rcs/stats.c"), t.err);
}

// Random histories of edits on the trunk and on branches, merges,
// exclusions and removed deltas: every revision as get gives it.
TEST(TolmachCssc, RandomHistoriesWithListsAndRemovedDeltas)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        scratch_dir dir;
        cssc_history h {dir, "rand.c", {}};
        h.create(numbered("base ", 12), "start", "-fb");
        std::mt19937 rng(seed);
        std::vector<std::string> sids {"1.1"};
        for (int i = 0; i < 24; ++i) {
            std::string options = "-r" + sids[rng() % sids.size()] + (rng() % 4 == 0 ? " -b" : "");
            if (rng() % 3 == 0)
                options += " -i" + sids[rng() % sids.size()];
            if (rng() % 4 == 0)
                options += " -x" + sids[rng() % sids.size()];
            // get refuses some lists (one that excludes the revision itself).
            std::string made = h.edit_with(options, mutate(h.text_with(options), rng, i), "edit");
            if (made.empty())
                continue;
            sids.push_back(made);
            if (rng() % 5 == 0 && h.rmdel(made))
                sids.pop_back();
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_GT(sids.size(), 12u);
        convert_and_compare(dir, h);
    }
}

// A history whose every delta inserts one line, some deleting an older
// one, on a random tree of trunk SIDs, with random include, exclude and
// ignore lists, serials repeated: get reaches the lists of a delta on the
// chain or included, and counts an ignore list only for a delta that is
// itself applied.  Every revision as get gives it.
std::string random_list_history(std::mt19937 &rng, unsigned n)
{
    std::vector<std::vector<unsigned>> deleters(n + 1);
    std::string table;
    for (unsigned s = n; s >= 1; --s) {
        unsigned pred = s == 1 ? 0 : rng() % 3 ? s - 1 : 1 + rng() % (s - 1);
        table += "^As 00001/00000/00000\n^Ad D 1." + std::to_string(s) + " 95/01/01 00:00:00 u " +
            std::to_string(s) + " " + std::to_string(pred) + "\n";
        for (const char *key : {"^Ai", "^Ax", "^Ag"})
            if (s > 1 && rng() % 3 == 0) {
                table += key;
                for (unsigned k = 1 + rng() % 6; k > 0; --k)
                    table += " " + std::to_string(1 + rng() % (s - 1));
                table += "\n";
            }
        table += "^Ac c" + std::to_string(s) + "\n^Ae\n";
        if (s > 1 && rng() % 4 == 0)
            deleters[1 + rng() % (s - 1)].push_back(s);
    }
    std::string body;
    for (unsigned s = 1; s <= n; ++s) {
        body += "^AI " + std::to_string(s) + "\n";
        for (auto it = deleters[s].rbegin(); it != deleters[s].rend(); ++it)
            body += "^AD " + std::to_string(*it) + "\n";
        body += "d" + std::to_string(s) + "\n";
        for (unsigned d : deleters[s])
            body += "^AE " + std::to_string(d) + "\n";
        body += "^AE " + std::to_string(s) + "\n";
    }
    return with_checksum(sccs_text("^Ah0\n" + table + "^Au\n^AU\n^At\n^AT\n" + body));
}

TEST(TolmachCssc, ListsOfEveryKindAsGetAppliesThem)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        scratch_dir dir;
        cssc_history h {dir, "lists.c", {}};
        std::mt19937 rng(seed);
        write_file(dir / h.sfile(), random_list_history(rng, 40));
        ASSERT_EQ(sh(dir, cssc("val") + " " + h.sfile() + " 2>/dev/null").status, 0);
        convert_and_compare(dir, h);
    }
}

// A binary file under admin -b: every revision's decoded bytes, in a
// binary-format archive, and with rcscompat in one GNU RCS reads.
TEST(TolmachCssc, EncodedHistoryOfABinaryFile)
{
    scratch_dir dir;
    cssc_history h {dir, "blob.bin", {}};
    std::string bytes("ab\0c\n@x@\n", 9);
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>(i * 7);
    write_file(dir / h.name, bytes);
    ASSERT_EQ(run_program({cssc("admin"), "-b", "-fb", "-i" + h.name, "-yone", h.sfile()}, in_dir(dir.path()))
                  .status,
              0);
    std::remove((dir / h.name).c_str());
    const std::pair<const char *, std::string> edits[] = {
        {"", bytes.substr(0, 100) + "middle\n" + bytes.substr(150)},
        {"", "short, no line feed"},
        {"-r1.2 -b", bytes + "tail\n"},
        {"", bytes.substr(5)},
    };
    for (const auto &[options, text] : edits) {
        ASSERT_EQ(sh(dir, cssc("get") + " -e -s " + options + " " + h.sfile()).status, 0);
        std::remove((dir / h.name).c_str());
        write_file(dir / h.name, text);
        ASSERT_EQ(sh(dir, cssc("delta") + " -s -yx " + h.sfile()).status, 0);
    }
    run_result t = run_tolmach(dir.path(), {"-v", "-O", h.sfile()});
    ASSERT_EQ(t.status, 0) << t.err;
    std::string archive = read_file(dir / "rcs/blob.bin");
    EXPECT_NE(archive.find("comment  @@;\nformat   binary;\n\n"), std::string::npos)
        << archive.substr(0, 200);
    parsed_archive a;
    std::string error;
    ASSERT_TRUE(parse_archive(archive, a, &error)) << error;
    for (const std::string &sid : sccs_sids(read_file(dir / h.sfile()))) {
        std::string text;
        EXPECT_TRUE(rebuild(a, sid, text, &error)) << sid << ": " << error;
        EXPECT_EQ(text, sh(dir, cssc("get") + " -k -p -s -r" + sid + " " + h.sfile()).out) << sid;
    }

    write_file(dir / "rcs.rc", "rcscompat\n");
    std::remove((dir / "rcs/blob.bin").c_str());
    t = run_tolmach(dir.path(), {"-v", h.sfile()});
    ASSERT_EQ(t.status, 0) << t.err;
    archive = read_file(dir / "rcs/blob.bin");
    EXPECT_NE(archive.find("comment  @@;\nexpand   @b@;\n\n"), std::string::npos) << archive.substr(0, 200);
    expect_same_revisions(dir, h.sfile(), archive, t.err, true);
}

// Delete blocks nested so deep that the lists of the runs they hide would
// outgrow the body: the texts come from a pass over the body for every
// revision, and are the same.  Revision k deletes the lines of the first
// k - 1 blocks opened, which enclose all the lines after them.
TEST(TolmachCssc, DeepDeleteBlocksReadByWholePasses)
{
    const int n = 1500;
    std::string table, body = "^AI 1\n";
    for (int k = n; k >= 1; --k) {
        table += "^As 00000/00000/00000\n^Ad D 1." + std::to_string(k) + " 93/01/01 00:00:00 joe " +
            std::to_string(k) + " " + std::to_string(k - 1) + "\n^Ae\n";
        if (k > 1)
            body += "^AD " + std::to_string(k) + "\nl" + std::to_string(k) + "\n";
    }
    for (int k = 2; k <= n; ++k)
        body += "^AE " + std::to_string(k) + "\n";
    body += "^AE 1\n";
    scratch_dir dir;
    write_file(dir / "s.deep", with_checksum(sccs_text("^Ah0\n" + table + "^Au\n^AU\n^At\n^AT\n" + body)));
    run_result t = run_tolmach(dir.path(), {"-O", "s.deep"});
    ASSERT_EQ(t.status, 0) << t.err;
    parsed_archive a;
    std::string error;
    ASSERT_TRUE(parse_archive(read_file(dir / "rcs/deep"), a, &error)) << error;
    for (int k : {1, 2, 3, 700, n - 1, n}) {
        std::string sid = "1." + std::to_string(k), text, expect;
        ASSERT_TRUE(rebuild(a, sid, text, &error)) << sid << ": " << error;
        for (int line = n; line > k; --line)
            expect += "l" + std::to_string(line) + "\n";
        EXPECT_EQ(text, expect) << sid;
        if (k == 3 || k == n - 1) {
            EXPECT_EQ(sh(dir, cssc("get") + " -k -p -s -r" + sid + " s.deep").out, expect) << sid;
        }
    }
}

} // namespace
