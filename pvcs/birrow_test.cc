// Program tests of birrow: PVCS archives written by the fixture writer are
// converted by the real program, and every revision of the result is
// checked out again (by the installed check-out tool for text archives, by
// the test-side rebuilder for binary-format archives and for scripts that
// the installed tools refuse).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "host/path.h"
#include "pvcs/testing/pvcs_fixture.h"
#include "rcs_version.h"
#include "testing/archive_check.h"
#include "testing/files.h"
#include "testing/needs_tool.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using pvcs_fixture::delta_ops;
using pvcs_fixture::history;
using pvcs_fixture::revision;
using pvcs_fixture::writer;
using rcs_testing::file_exists;
using rcs_testing::list_dir;
using rcs_testing::parse_archive;
using rcs_testing::parsed_archive;
using rcs_testing::read_file;
using rcs_testing::run_result;
using rcs_testing::write_script;

// A scratch directory with its own temporary-file directory and root (no
// system configuration file is found), in which birrow runs.
class Birrow : public testing::Test {
protected:
    // The slash operator yields a string and binds tighter than +, so "TMPDIR=" + dir / "tmp" is
    // the prefix followed by the complete path. The expressions throughout the tests rely on this.
    rcs_testing::scratch_dir dir {"birrow-test"};
    std::vector<std::string> extra_env;

    void SetUp() override
    {
        ::mkdir((dir / "tmp").c_str(), 0755);
        ::mkdir((dir / "root").c_str(), 0755);
    }

    // The complete environment for the child, not additions to the one the tests run in. PATH lets
    // the small shell scripts find echo, readlink and the like.
    std::vector<std::string> env() const
    {
        std::vector<std::string> e {"PATH=/usr/bin:/bin", "TMPDIR=" + dir / "tmp", "ROOTDIR=" + dir / "root",
                                    "LOGNAME=tester"};
        e.insert(e.end(), extra_env.begin(), extra_env.end());
        return e;
    }

    // Runs argv with exactly the environment env in the directory in (the
    // scratch directory by default).
    run_result run(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                   const std::string &in = "") const
    {
        rcs_testing::run_options o;
        o.dir = in.empty() ? dir.path() : in;
        o.env = env;
        return rcs_testing::run_program(argv, o);
    }

    // The program path goes in front of a copy of the arguments, so callers list only options and
    // files. Neither status nor error output is checked here, which makes this the entry for runs
    // that are expected to fail.
    run_result birrow(std::vector<std::string> args) const
    {
        args.insert(args.begin(), BIRROW_PATH);
        return run(args, env());
    }

    // A failed ASSERT_TRUE leaves only this function. The test that called it is marked as failed
    // but goes on.
    void write(const std::string &name, const std::string &bytes)
    {
        ASSERT_TRUE(rcs_testing::write_file(dir / name, bytes));
    }

    // Converts one history written as "t.arc"; the archive's text.
    std::string convert(const history &h, const std::vector<std::string> &options = {})
    {
        // The input is overwritten by each call, but birrow refuses an archive that exists
        // already. A test that converts more than once must therefore give each history its own
        // working name.
        write("t.arc", pvcs_fixture::write_history(h));
        std::vector<std::string> args = options;
        args.push_back("t.arc");
        run_result r = birrow(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Warnings and progress notes also appear on standard error, so a history that causes any,
        // or a run with -v, cannot go through this helper.
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(list_dir(dir / "tmp").empty()) << "temporary files left behind";
        // The part after the last slash, backslash or colon: "c:\src\Main.C" gives "Main.C". For a
        // plain name find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
        // kept.
        std::string base = h.work_name.substr(h.work_name.find_last_of("/\\:") + 1);
        return read_file(dir / ("rcs/" + base));
    }

    // The text of a revision as the installed check-out tool gives it.
    std::string check_out(const std::string &archive_text, const std::string &rev)
    {
        // The directory stays between calls, so a later mkdir merely fails, which does no harm.
        // The archive "f,v" in it is replaced each time.
        std::string co_dir = dir / "co";
        ::mkdir(co_dir.c_str(), 0755);
        rcs_testing::write_file(co_dir + "/f,v", archive_text);
        // With -p the text goes to standard output and no working file is made. With -ko keyword
        // strings stay as they are stored, so the output can be compared byte for byte.
        run_result r = run({"/usr/bin/co", "-q", "-ko", "-p", "-r" + rev, "f,v"}, env(), co_dir);
        EXPECT_EQ(r.status, 0) << rev << ": " << r.err;
        return r.out;
    }

    // Every revision of the history comes back from the archive exactly.
    void expect_texts(const history &h, const std::string &archive_text, bool installed_tool)
    {
        // The archive is parsed once, and each revision is then rebuilt from it independently. An
        // archive that does not parse ends only this helper, through the ASSERT below.
        parsed_archive a;
        std::string error;
        ASSERT_TRUE(parse_archive(archive_text, a, &error)) << error;
        for (const revision &r : h.revisions) {
            std::string text;
            EXPECT_TRUE(rcs_testing::rebuild(a, r.number, text, &error)) << r.number << ": " << error;
            EXPECT_EQ(text, r.text) << "rebuilt " << r.number;
            // Callers pass false where the installed tool cannot be the judge. The comparison with
            // the test-side rebuilder is made in either case.
            if (installed_tool) {
                EXPECT_EQ(check_out(archive_text, r.number), r.text) << "checked out " << r.number;
            }
        }
    }
};

// Fields not set here keep the fixture's defaults. In the converted archive they show as the date
// 1995.06.15.12.30.00, the author jdoe and the log "changed", which several tests expect
// literally.
revision rev(const std::string &number, const std::string &text)
{
    revision r;
    r.number = number;
    r.text = text;
    return r;
}

// Two revisions whose delta swaps the two lines: written from full texts,
// with one run of the difference program.
history swapped_lines()
{
    // The base "a\nb\n" has 4 bytes. set takes a byte offset and the count of lines before it:
    // set(2, 1) with copy(2, 1) gives "b\n", then set(0, 0) with copy(2, 1) gives "a\n". The step
    // backwards is what a line script cannot express, so tests use this history whenever the
    // difference program has to run.
    history h;
    h.revisions = {rev("1.2", "a\nb\n"), rev("1.1", "b\na\n")};
    h.revisions[1].delta = delta_ops().set(2, 1).copy(2, 1).set(0, 0).copy(2, 1).end();
    return h;
}

std::string numbered_lines(int from, int to, const std::string &tag = "line")
{
    std::string s;
    for (int i = from; i <= to; ++i)
        s += tag + " " + std::to_string(i) + "\n";
    return s;
}

TEST_F(Birrow, TrunkArchiveHasTheFixedLayout)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h;
    h.revisions = {rev("1.3", "a\nB\nc\nd\n"), rev("1.2", "a\nB\nc\n"), rev("1.1", "a\nb\nc\n")};
    h.revisions[2].log = "first\n";
    std::string text = convert(h);
    const std::string node_tail = ";  author jdoe;  state Exp;\nbranches ;\n";
    // The whole archive is compared, so any change to spacing, blank lines or section order in the
    // output fails here first.
    EXPECT_EQ(text,
              "head     1.3;\nbranch   ;\naccess   ;\nsymbols  ;\nlocks    ;\ncomment  @ * @;\n\n"
              "\n1.3\ndate     1995.06.15.12.30.00" +
                  node_tail +
                  "next     1.2;\n"
                  "\n1.2\ndate     1995.06.15.12.30.00" +
                  node_tail +
                  "next     1.1;\n"
                  "\n1.1\ndate     1995.06.15.12.30.00" +
                  node_tail +
                  "next     ;\n"
                  "\n\ndesc\n@a test file\n\n@\n"
                  "\n\n1.3\nlog\n@changed\n@\ntext\n@a\nB\nc\nd\n@\n"
                  "\n\n1.2\nlog\n@changed\n@\ntext\n@d4 1\n@\n"
                  "\n\n1.1\nlog\n@first\n@\ntext\n@d2 1\na2 1\nb\n@\n");
    expect_texts(h, text, true);
}

// A tree with two branches at 1.2, a branch of a branch, a branch at the
// head, a last line without a line feed and a removed tail.
history branchy_history()
{
    history h;
    std::string base = numbered_lines(1, 12);
    // Other tests pick entries by position: 1 must stay revision 1.2 and 2 must stay 1.1, and the
    // permutations in RecordOrderDoesNotChangeTheArchive need exactly nine entries. New revisions
    // would have to be added there as well.
    h.revisions = {
        rev("1.3", numbered_lines(1, 4) + "changed at the head\n" + numbered_lines(6, 12)),
        rev("1.2", base),
        rev("1.1", numbered_lines(1, 8) + "old line\n" + numbered_lines(9, 12) + "gone later\n"),
        rev("1.2.1.1", numbered_lines(1, 2) + "on branch one\n" + numbered_lines(3, 12)),
        rev("1.2.1.2", numbered_lines(1, 2) + "on branch one\n" + numbered_lines(3, 11)),
        rev("1.2.1.2.1.1", "first\n" + numbered_lines(1, 2) + "on branch one\n" + numbered_lines(3, 11)),
        rev("1.2.1.2.1.2", "first\n" + numbered_lines(1, 2) + numbered_lines(3, 11) + "no line feed"),
        rev("1.2.2.1", numbered_lines(2, 12) + "appended\n"),
        rev("1.3.1.1", numbered_lines(1, 4) + "changed at the head\n" + numbered_lines(6, 10, "x")),
    };
    return h;
}

std::vector<std::string> node_order(const parsed_archive &a)
{
    std::vector<std::string> order;
    for (const archive_delta &n : a.header.deltas)
        order.push_back(n.revision);
    return order;
}

TEST_F(Birrow, BranchesAndBranchesOfBranchesInTranslationMode)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h = branchy_history();
    std::string text = convert(h);
    parsed_archive a;
    ASSERT_TRUE(parse_archive(text, a));
    // Nodes come as the trunk from the head down, then the branches of the lowest branching trunk
    // revision first, so those of 1.2 stand before that of 1.3. A branch of a branch follows
    // directly after the branch it leaves.
    EXPECT_EQ(node_order(a),
              (std::vector<std::string> {"1.3", "1.2", "1.1", "1.2.1.1", "1.2.1.2", "1.2.1.2.1.1",
                                         "1.2.1.2.1.2", "1.2.2.1", "1.3.1.1"}));
    // Texts are ordered differently: each revision is followed by its branches, the highest branch
    // first, before the trunk goes on. Each script therefore comes after the text it is based on.
    EXPECT_EQ(a.text_order,
              (std::vector<std::string> {"1.3", "1.3.1.1", "1.2", "1.2.2.1", "1.2.1.1", "1.2.1.2",
                                         "1.2.1.2.1.1", "1.2.1.2.1.2", "1.1"}));
    // A branch point lists just the first revision of each branch. Along a branch, next leads to
    // newer revisions, the opposite of the trunk, and is empty at the tip.
    EXPECT_EQ(a.node("1.2")->branches, (std::vector<std::string> {"1.2.1.1", "1.2.2.1"}));
    EXPECT_EQ(a.node("1.2.1.1")->next, "1.2.1.2");
    EXPECT_EQ(a.node("1.2.1.2")->next, "");
    // The 12 characters of the last line and the line feed before it make 13. The deltatext must
    // end right there, since an added line feed would change the revision.
    EXPECT_EQ(a.texts["1.2.1.2.1.2"].text.substr(a.texts["1.2.1.2.1.2"].text.size() - 13), "\nno line feed");
    expect_texts(h, text, true);
}

// Revision records stored oldest first, newest first or scattered make the
// same archive, in translation and in full-text mode.
TEST_F(Birrow, RecordOrderDoesNotChangeTheArchive)
{
    // Each row is a permutation of the positions in branchy_history(). In the first, 2, 1, 0 puts
    // the trunk as 1.1, 1.2, 1.3, with the branches after it.
    const std::vector<std::vector<size_t>> orders = {
        {2, 1, 0, 3, 4, 5, 6, 7, 8}, // oldest first
        {8, 7, 6, 5, 4, 3, 2, 1, 0}, // everything reversed
        {3, 7, 0, 5, 2, 8, 1, 6, 4}, // scattered
    };
    // The two rounds go through different ways of writing the archive, so the order of records is
    // checked for both.
    for (bool full_text : {false, true}) {
        history h = branchy_history();
        h.revisions[2].store_full = full_text; // 1.1 stored in full needs the full texts
        h.work_name = full_text ? "full.c" : "translated.c";
        // The unshuffled history gives the reference, and its texts are checked before it is used.
        // Otherwise equal but wrong archives would pass.
        std::string expected = convert(h);
        expect_texts(h, expected, true);
        for (size_t k = 0; k < orders.size(); ++k) {
            history shuffled = h;
            // A new name such as "0translated.c" avoids the refusal of an existing archive. The
            // comparison still holds because the working name does not appear in the archive's
            // text.
            shuffled.work_name = std::to_string(k) + h.work_name;
            shuffled.revisions.clear();
            for (size_t i : orders[k])
                shuffled.revisions.push_back(h.revisions[i]);
            EXPECT_EQ(convert(shuffled), expected) << shuffled.work_name;
        }
    }
}

TEST_F(Birrow, MovedBlockSwitchesTheWholeArchiveToFullTexts)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h = branchy_history();
    // 1.1 moves the first four lines of 1.2 behind the next four.
    const std::string &base = h.revisions[1].text; // 1.2
    std::string moved = numbered_lines(5, 8) + numbered_lines(1, 4) + numbered_lines(9, 12);
    uint32_t four = static_cast<uint32_t>(numbered_lines(1, 4).size());
    uint32_t eight = static_cast<uint32_t>(numbered_lines(1, 8).size());
    // Only the entry for 1.1 is changed and the vector does not grow, so the reference base into
    // the entry for 1.2 stays valid for the last copy below.
    h.revisions[2].text = moved;
    h.revisions[2].delta = delta_ops()
                               .set(four, 4)
                               .copy(eight - four, 4)
                               .set(0, 0)
                               .copy(four, 4)
                               .set(eight, 8)
                               .copy(static_cast<uint32_t>(base.size()) - eight, 4)
                               .end();
    // The wrapper appends "run" and a line feed, 4 bytes, for each call and then becomes the real
    // program. Nine revisions must leave 8 * 4 = 32 bytes, which shows that one moved block
    // affects every revision and not just 1.1.
    ASSERT_TRUE(write_script(dir / "countdiff",
                             "#!/bin/sh\necho run >> " + dir / "runs" + "\nexec /usr/bin/diff \"$@\"\n"));
    std::string text = convert(h, {"-R" + dir / "countdiff"});
    // Every revision but the head was compared by the difference program.
    EXPECT_EQ(read_file(dir / "runs").size(), 4u * (h.revisions.size() - 1));
    expect_texts(h, text, true);
    // The same deltatexts as the difference program gives.
    parsed_archive a;
    ASSERT_TRUE(parse_archive(text, a));
    EXPECT_EQ(a.texts["1.2"].text, "d5 1\na5 1\nline 5\n");
}

// Revision 1.2 equals 1.3 and must get an empty text, written "@@". In the second round the swap
// in 1.1 forces full texts, so there the empty script comes from comparing two equal texts.
TEST_F(Birrow, UnchangedRevisionHasAnEmptyScriptInBothModes)
{
    NEEDS_TOOLS("/usr/bin/co");
    for (bool full_text : {false, true}) {
        history h;
        h.work_name = full_text ? "full.c" : "translated.c";
        // In the first round 1.1 has no explicit delta. Only the block swap set below brings in
        // the difference program.
        h.revisions = {rev("1.3", "a\nb\n"), rev("1.2", "a\nb\n"), rev("1.1", "b\na\n")};
        if (full_text)
            h.revisions[2].delta = delta_ops().set(2, 1).copy(2, 1).set(0, 0).copy(2, 1).end();
        std::string text = convert(h);
        EXPECT_NE(text.find("\n\n1.2\nlog\n@changed\n@\ntext\n@@\n"), std::string::npos) << text;
        expect_texts(h, text, true);
    }
}

TEST_F(Birrow, DifferenceProgramGetsItsArgumentVector)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h = swapped_lines();
    write("t.arc", pvcs_fixture::write_history(h));
    ASSERT_TRUE(write_script(dir / "mydiff",
                             "#!/bin/sh\nfor a; do echo \"[$a]\" >> " + dir / "args" +
                                 "; done\nfor f in /proc/$$/fd/*; do readlink $f; done >> " + dir / "fds" +
                                 "\nexec /usr/bin/diff \"$@\"\n"));
    run_result r = birrow({"-h", "-R" + dir / "mydiff", "t.arc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string args = read_file(dir / "args");
    EXPECT_EQ(args.substr(0, 13), "[-nh]\n[--]\n[/") << args;
    EXPECT_NE(args.find(dir / "tmp/p1"), std::string::npos) << args;
    // The child inherits none of the converter's own files.
    std::string fds = read_file(dir / "fds");
    EXPECT_EQ(fds.find("t.arc"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("rcs/hello.c"), std::string::npos) << fds;
    size_t first = fds.find(dir / "tmp/p1");
    EXPECT_NE(first, std::string::npos) << fds; // standard output
    EXPECT_EQ(fds.find(dir / "tmp/p1", first + 1), std::string::npos) << fds;
    EXPECT_TRUE(list_dir(dir / "tmp").empty());
    std::string text = read_file(dir / "rcs/hello.c");
    EXPECT_EQ(check_out(text, "1.1"), "b\na\n");
}

// A relative TMPDIR that reads as an option: the difference programs get
// absolute names of their files.
TEST_F(Birrow, RelativeTemporaryDirectoryGivesAbsoluteNames)
{
    NEEDS_TOOLS("/usr/bin/co");
    ::mkdir((dir / "-x").c_str(), 0755);
    history text = swapped_lines();
    text.work_name = "text.c";
    write("text.arc", pvcs_fixture::write_history(text));
    history bin;
    bin.work_name = "bin.dat";
    bin.binary = true;
    bin.revisions = {rev("1.2", std::string("\0\0", 2)), rev("1.1", std::string("\0\0", 2))};
    bin.revisions[1].delta = delta_ops().set(1, 0).copy(1, 0).set(0, 0).copy(1, 0).end();
    write("bin.arc", pvcs_fixture::write_history(bin));
    // Each refuses a file name that is not absolute; the binary one is only
    // given equal texts.
    const std::string check = "#!/bin/sh\nfor a; do case \"$a\" in -n|-nH|--|/*) ;; *) exit 2;; esac; done\n";
    ASSERT_TRUE(write_script(dir / "textdiff", check + "exec /usr/bin/diff \"$@\"\n"));
    ASSERT_TRUE(write_script(dir / "bindiff", check + "cmp -s \"$2\" \"$3\"\n"));
    write("bin.rc", "diffbpath=" + dir / "bindiff" + "\n");
    std::vector<std::string> e = env();
    e.push_back("TMPDIR=-x");
    e.erase(std::find(e.begin(), e.end(), "TMPDIR=" + dir / "tmp"));
    run_result r = run({BIRROW_PATH, "-Ybin.rc", "-R" + dir / "textdiff", "text.arc", "bin.arc"}, e);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(check_out(read_file(dir / "rcs/text.c"), "1.1"), "b\na\n");
    EXPECT_TRUE(file_exists(dir / "rcs/bin.dat"));
    EXPECT_TRUE(list_dir(dir / "-x").empty());
}

// The notes go to standard error even though the run succeeds, so this test calls birrow()
// directly. Revisions are noted in the order they are written, the head first. "-vO" also shows
// two options sharing one argument.
TEST_F(Birrow, ProgressNotesWithV)
{
    history h;
    h.revisions = {rev("1.2", "a\n"), rev("1.1", "b\n")};
    write("t.arc", pvcs_fixture::write_history(h));
    run_result r = birrow({"-vO", "t.arc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "Creating directory \"./rcs\"\n"
              "input file is t.arc\noutput file is ./rcs/hello.c\n"
              "adding revision 1.2 to ./rcs/hello.c\nadding revision 1.1 to ./rcs/hello.c\n");
}

// The options configured for birrow count as written before the command
// line's, as tolmach's do; -O skips them with the local file.
TEST_F(Birrow, ConfiguredOptionsApply)
{
    history h;
    h.revisions = {rev("1.2", "a\n"), rev("1.1", "b\n")};
    write("t.arc", pvcs_fixture::write_history(h));
    // This file in the directory where the program runs is the local configuration file.
    write("rcs.rc", "birrow = -v\n");
    run_result r = birrow({"t.arc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("input file is t.arc\n"), std::string::npos) << r.err;

    write("rcs.rc", "birrow = -x\n"); // would be an unknown option
    // The archive from the first run still exists, so this run must fail for that reason. Reaching
    // that message shows that the bad configured option was not read.
    r = birrow({"-O", "t.arc"});
    EXPECT_NE(r.err.find("file exists already"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("unknown option"), std::string::npos) << r.err;
    // Without -O the same file counts again, and its unknown option is reported in place of the
    // existing archive.
    r = birrow({"t.arc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown option \"-x\""), std::string::npos) << r.err;
}

TEST_F(Birrow, FullTextBelowTheHeadIsComparedNotCopied)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h;
    h.revisions = {rev("1.2", "a\nb\nc\n"), rev("1.1", "a\nc\n"), rev("1.2.1.1", "a\nb\nc\nbranch\n")};
    h.revisions[1].store_full = true;
    h.revisions[2].store_full = true;
    std::string text = convert(h);
    expect_texts(h, text, true);
}

history binary_history()
{
    history h;
    h.work_name = "image.bin";
    h.binary = true;
    std::string base;
    // 200 bytes with a zero at every seventh position and letters elsewhere. There is no line feed
    // at all, so a script counting lines would be of no use.
    for (int i = 0; i < 200; ++i)
        base += static_cast<char>(i % 7 == 0 ? 0 : 'a' + i % 26);
    // Leaves out positions 100 to 109 counted from 0, which are bytes 101 to 110 counted from 1.
    // That is the "d101 10" expected of revision 1.1.
    std::string cut = base.substr(0, 100) + base.substr(110);
    // The explicit length 5 keeps the zero bytes around "new". The last revision adds "@@" to this
    // text, so that quoting is tried on binary content too.
    std::string grown = base.substr(0, 50) + std::string("\0new\0", 5) + base.substr(50) + "tail";
    h.revisions = {rev("1.2", base), rev("1.1", cut), rev("1.2.1.1", grown),
                   rev("1.2.1.2", grown + "\n@@\n")};
    return h;
}

// The header gains a format line, and scripts count bytes instead of lines. The results are
// checked by the test-side rebuilder alone.
TEST_F(Birrow, BinaryContentGivesByteCountedScripts)
{
    history h = binary_history();
    std::string text = convert(h);
    EXPECT_NE(text.find("comment  @ * @;\nformat   binary;\n\n"), std::string::npos);
    parsed_archive a;
    ASSERT_TRUE(parse_archive(text, a));
    EXPECT_TRUE(a.binary());
    EXPECT_EQ(a.texts["1.1"].text, "d101 10\n");
    expect_texts(h, text, false);
}

TEST_F(Birrow, ScriptsThatTheInstalledToolsRefuse)
{
    history h;
    h.revisions = {rev("1.2", "a\nb\n"), rev("1.1", "x\ny\na\nb\n"), rev("1.1.1.1", "x\ny\na\nb\n")};
    // Two insertions at one place, then an empty insertion.
    h.revisions[1].delta = delta_ops().insert("x\n").insert("y\n").copy(4, 2).end();
    h.revisions[2].delta = delta_ops().insert("").copy(8, 4).end();
    std::string text = convert(h);
    parsed_archive a;
    ASSERT_TRUE(parse_archive(text, a));
    EXPECT_EQ(a.texts["1.1"].text, "a0 1\nx\na0 1\ny\n");
    EXPECT_EQ(a.texts["1.1.1.1"].text, "a0 0\n");
    expect_texts(h, text, false);
}

TEST_F(Birrow, AdminSectionLogsDescriptionAndAuthors)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h;
    // The directory part of a DOS path is dropped while the case of the name is kept, so the
    // result is "rcs/Main.C".
    h.work_name = "c:\\src\\Main.C";
    h.comment = "// ";
    // A comma and a semicolon each turn into a blank. ", " therefore leaves two blanks, as in "ann
    // bob carl" below.
    h.access = "ann, bob;carl";
    h.strict = true;
    h.read_only = true;
    h.description = "mail me@home\r\n";
    // Characters that a symbol cannot hold become underscores, as does a leading digit: "1st
    // release" is written "_st_release". Labels and locks both come out in the reverse of the
    // order given here.
    h.labels = {{"1st release", "1.1"}, {"beta", "1.2"}};
    h.locks = {{"ann", "1.2"}, {"bob", "1.1"}};
    h.revisions = {rev("1.2", "x@y\n"), rev("1.1", "x\n")};
    // Leading blanks and the dot are dropped, which gives "jsmith". The author "12" of the other
    // revision has nothing usable left and becomes "unknown".
    h.revisions[0].author = "  j.smith";
    h.revisions[0].log = "fix @ once\r\n";
    h.revisions[1].author = "12";
    h.revisions[1].date = {2003, 2, 28, 23, 59, 58};
    std::string text = convert(h);
    // Cutting at the blank lines before the first node leaves just the admin section, so it can be
    // compared as a whole.
    EXPECT_EQ(text.substr(0, text.find("\n\n1.2\n")),
              "head     1.2;\nbranch   ;\naccess   ann  bob carl;\nsymbols  beta:1.2 _st_release:1.1;\n"
              "locks    bob:1.1 ann:1.2; strict;\ncomment  @// @;\n");
    EXPECT_NE(text.find("\n1.2\ndate     1995.06.15.12.30.00;  author jsmith;  state Exp;\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n1.1\ndate     2003.02.28.23.59.58;  author unknown;  state Exp;\n"),
              std::string::npos);
    // The carriage return is gone, the at sign is doubled as the archive format requires, and a
    // line feed is added after the description. Logs and texts get the same doubling but not the
    // extra line feed.
    EXPECT_NE(text.find("\n\ndesc\n@mail me@@home\n\n@\n"), std::string::npos);
    EXPECT_NE(text.find("\n\n1.2\nlog\n@fix @@ once\n@\ntext\n@x@@y\n@\n"), std::string::npos);
    struct stat st;
    ASSERT_EQ(::stat((dir / "rcs/Main.C").c_str(), &st), 0);
    // No write bit may be set for anyone, as the history is marked read-only.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    expect_texts(h, text, true);
}

// In this format a two-digit year means 19xx, so 1995 can shrink to 95 while 2001 has to keep all
// its digits.
TEST_F(Birrow, CenturyOffKeepsFourDigitsFrom2000)
{
    write("rcs.rc", "nocentury\n");
    history h;
    h.revisions = {rev("1.2", "b\n"), rev("1.1", "a\n")};
    h.revisions[0].date = {2001, 1, 1, 0, 0, 0};
    std::string text = convert(h);
    EXPECT_NE(text.find("date     2001.01.01.00.00.00;"), std::string::npos);
    EXPECT_NE(text.find("date     95.06.15.12.30.00;"), std::string::npos);
}

TEST_F(Birrow, NamesKeepTheirCaseFromTheCommandLineAndListFiles)
{
    ::mkdir((dir / "Sub").c_str(), 0755);
    history h;
    h.revisions = {rev("1.1", "a\n")};
    h.work_name = "Main.C";
    write("Sub/Foo.ARC", pvcs_fixture::write_history(h));
    // Two inputs whose names differ only in case, with working names that also differ only in
    // case. If either were folded, one file would be lost or refused.
    h.work_name = "Other.c";
    write("Sub/U.ARC", pvcs_fixture::write_history(h));
    h.work_name = "other.c";
    write("Sub/u.arc", pvcs_fixture::write_history(h));
    // Empty lines and lines of blanks in a list file are skipped, and a backslash separates
    // directories just as it does on the command line.
    write("list", "Sub/U.ARC\n\n   \nSub\\u.arc\n");
    run_result r = birrow({"-Flist", "Sub\\Foo.ARC"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The rcs directory is made beside the input file, not in the directory where the program
    // runs.
    EXPECT_TRUE(file_exists(dir / "Sub/rcs/Main.C"));
    EXPECT_TRUE(file_exists(dir / "Sub/rcs/Other.c"));
    EXPECT_TRUE(file_exists(dir / "Sub/rcs/other.c"));
    EXPECT_FALSE(file_exists(dir / "sub"));
}

// A directory stands for every PVCS archive in it, found by its contents
// whatever its name; other files and directories are passed over, and an
// empty directory is no error.
TEST_F(Birrow, DirectoryNamesItsArchives)
{
    ::mkdir((dir / "Sub").c_str(), 0755);
    ::mkdir((dir / "Sub/deeper").c_str(), 0755);
    ::mkdir((dir / "empty").c_str(), 0755);
    history h;
    h.revisions = {rev("1.1", "a\n")};
    h.work_name = "Main.C";
    write("Sub/main.c_v", pvcs_fixture::write_history(h));
    h.work_name = "readme";
    write("Sub/README.ARC", pvcs_fixture::write_history(h));
    h.work_name = "low.c";
    write("Sub/deeper/low.arc", pvcs_fixture::write_history(h));
    write("Sub/notes.txt", "Hello, this is no archive\n");
    write("Sub/s.c", "\001h00000\n");
    run_result r = birrow({"Sub", "empty"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(file_exists(dir / "Sub/rcs/Main.C"));
    EXPECT_TRUE(file_exists(dir / "Sub/rcs/readme"));
    EXPECT_FALSE(file_exists(dir / "Sub/rcs/low.c"));
    EXPECT_FALSE(file_exists(dir / "Sub/deeper/rcs"));
}

// One row of a table of failing runs. args leaves out the program, and err is the expected
// message, with a null pointer where the test can check only its beginning.
struct failing_run {
    const char *label;
    std::vector<std::string> args;
    int status;
    const char *err;
};

TEST_F(Birrow, UsageErrors)
{
    const std::string usage = "Usage: birrow [-v] [-Ffile] [-O] [-Yconfigfile] [-Rdiffexec] file ...\n";
    const failing_run cases[] = {
        {"no input", {}, 1, "birrow: no input file\n"},
        {"unknown option", {"-vx", "t.arc"}, 1, "birrow: unknown option \"-vx\"\n"},
        {"empty -F", {"-F", "t.arc"}, 1, "birrow: No filename present for -F option.\n"},
        {"missing -Y file", {"-Ynone.rc", "t.arc"}, 1, nullptr},
    };
    for (const failing_run &c : cases) {
        run_result r = birrow(c.args);
        EXPECT_EQ(r.status, c.status) << c.label;
        if (c.err) {
            EXPECT_EQ(r.err, c.err + usage) << c.label;
        } else {
            EXPECT_EQ(r.err.rfind("birrow: Could not open config. file specified with -Y", 0), 0u) << r.err;
        }
    }
}

// --help and --version answer on standard output; every option birrow
// does not have, and a stray letter after one without a value, is refused
// as written before anything is converted, and one from a configuration
// file says so.
TEST_F(Birrow, OptionsAnsweredOrRefused)
{
    struct {
        std::vector<std::string> args;
        const char *rc; // rcs.rc, when there is one
        int status;
        std::string out; // first line of standard output
        std::string err; // first line of standard error
    } cases[] = {
        {{"--help", "t.arc"},
         nullptr,
         0,
         "Usage: birrow [-v] [-Ffile] [-O] [-Yconfigfile] [-Rdiffexec] file ...",
         ""},
        {{"-v", "--version"}, nullptr, 0, std::string("birrow (rcsconv) ") + RCS_PACKAGE_VERSION, ""},
        {{"--zzz", "t.arc"}, nullptr, 1, "", "birrow: unknown option \"--zzz\""},
        {{"-hzz", "t.arc"}, nullptr, 1, "", "birrow: unknown option \"-hzz\""},
        {{"-vhOq", "t.arc"}, nullptr, 1, "", "birrow: unknown option \"-vhOq\""},
        {{"t.arc"}, "birrow = -v -x\n", 1, "", "birrow: unknown option \"-x\" in rcs.rc"},
        {{"-Ysub", "t.arc"},
         nullptr,
         1,
         "",
         "birrow: Could not open config. file specified with -Y: Is a directory"},
        {{"-F"}, nullptr, 1, "", "birrow: No filename present for -F option."},
        {{"--", "--help"}, nullptr, 1, "", "birrow: input file \"--help\": No such file or directory"},
    };
    history h;
    h.revisions = {rev("1.1", "a\n")};
    write("t.arc", pvcs_fixture::write_history(h));
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    for (const auto &c : cases) {
        ::unlink((dir / "rcs.rc").c_str());
        if (c.rc)
            write("rcs.rc", c.rc);
        run_result r = birrow(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(rcs_testing::first_line(r.out), c.out) << c.args[0];
        EXPECT_EQ(rcs_testing::first_line(r.err), c.err) << c.args[0];
        EXPECT_FALSE(file_exists(dir / "rcs")) << c.args[0];
    }
}

TEST_F(Birrow, OptionEndsAndLongNames)
{
    history h;
    // A working name that makes the path longer than a path may be.
    h.work_name = std::string(200, 'w') + ".c";
    h.revisions = {rev("1.1", "a\n")};
    const std::string deep = rcs_testing::make_deep_dir(dir.path(), kHostPathMax - 100) + "/long.arc";
    write(deep, pvcs_fixture::write_history(h));
    const std::string deep_err = "birrow: constructing RCS file name for " + deep + ": File name too long\n";
    const failing_run cases[] = {
        {"double dash", {"--", "-x.arc"}, 1, "birrow: input file \"-x.arc\": No such file or directory\n"},
        {"lone dash", {"-v", "-"}, 1, "birrow: input file \"-\": No such file or directory\n"},
        {"long working name", {deep}, 1, deep_err.c_str()},
    };
    for (const failing_run &c : cases) {
        run_result r = birrow(c.args);
        EXPECT_EQ(r.status, c.status) << c.label;
        EXPECT_EQ(r.err, c.err) << c.label;
    }
}

// Only the host limits a name: a working name of a whole component
// converts; one longer, or one that the archive path list makes longer,
// fails that file only, with the host's reason, and the files around it
// convert.
// Deep trees convert: archives 116 and 800 characters deep, with the
// default archive path and with the one for the road to git, each archive
// read where it was written.
TEST_F(Birrow, DeepTreesConvert)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h;
    h.work_name = "uart_driver.c";
    h.revisions = {rev("1.2", "a\nB\nc\n"), rev("1.1", "a\nb\nc\n")};
    const std::string pvcs_tree = "projects/acme-widget-controller/firmware/src/drivers/peripherals/"
                                  "serial-port-subsystem/uart/archives";
    ASSERT_TRUE(rcs_testing::make_dirs(dir / pvcs_tree));
    const std::string deep = rcs_testing::make_deep_dir(dir.path(), 800 - 17);
    const std::string names[] = {pvcs_tree + "/uart_driver.c_v",
                                 deep + "/" + std::string(800 - 1 - deep.size() - 2, 'u') + "_v"};
    ASSERT_EQ(names[0].size(), 116u);
    ASSERT_EQ(names[1].size(), 800u);
    for (const std::string &name : names)
        write(name, pvcs_fixture::write_history(h));
    for (const char *rcspath : {"", "%d/RCS/%f,v"}) {
        extra_env.clear();
        if (*rcspath)
            extra_env.push_back(std::string("RCSPATH=") + rcspath);
        run_result r = birrow({names[0], names[1]});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "") << rcspath;
        for (const std::string &name : names) {
            std::string tree = name.substr(0, name.rfind('/'));
            if (!*rcspath) {
                expect_texts(h, read_file(dir / (tree + "/rcs/uart_driver.c")), true);
                continue;
            }
            for (const revision &v : h.revisions) {
                run_result co =
                    run({"/usr/bin/co", "-q", "-p", "-r" + v.number, tree + "/uart_driver.c"}, env());
                EXPECT_EQ(co.status, 0) << co.err;
                EXPECT_EQ(co.out, v.text) << name.size() << " " << v.number;
            }
        }
    }
}

TEST_F(Birrow, LongWorkingNameFailsOnlyItsFile)
{
    history h;
    h.revisions = {rev("1.1", "a\n")};
    const std::string longest(254, 'w'); // as long as a PVCS archive holds it
    struct {
        const char *rcspath;
        std::string work, err;
    } cases[] = {
        {"", longest, ""},
        {"%d/RCS/%f,v", longest.substr(1), ""},
        {"%d/RCS/%f,v", longest, "birrow: Path to RCS directory too long: File name too long\n"},
    };
    for (const auto &c : cases) {
        extra_env.clear();
        if (*c.rcspath)
            extra_env.push_back(std::string("RCSPATH=") + c.rcspath);
        h.work_name = "one.c";
        write("one.arc", pvcs_fixture::write_history(h));
        h.work_name = c.work;
        write("long.arc", pvcs_fixture::write_history(h));
        h.work_name = "two.c";
        write("two.arc", pvcs_fixture::write_history(h));
        run_result r = birrow({"one.arc", "long.arc", "two.arc"});
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.work.size();
        EXPECT_EQ(r.err, c.err) << c.work.size();
        std::string archives = *c.rcspath ? "RCS/" : "rcs/", suffix = *c.rcspath ? ",v" : "";
        EXPECT_TRUE(file_exists(dir / (archives + "one.c" + suffix)));
        EXPECT_TRUE(file_exists(dir / (archives + "two.c" + suffix)));
        EXPECT_EQ(file_exists(dir / (archives + c.work + suffix)), c.err.empty()) << c.work.size();
        ASSERT_TRUE(rcs_testing::remove_tree(dir / "rcs") && rcs_testing::remove_tree(dir / "RCS"));
    }
}

// Each delta copies its whole base twice: the texts would double down to
// a gigabyte from an archive of a few kilobytes.  The file is refused as
// soon as a text would pass the bound, and no temporary file grows past it
// (a file-size limit of 16 MB for the run would end it otherwise).
TEST_F(Birrow, CopyBombIsRefusedAtTheBound)
{
    history h;
    h.work_name = "bomb.c";
    // The size doubles with each step: 1.20 has 2048 bytes, 1.11 has 1 MiB, 1.10 has 2 MiB and 1.1
    // would have 2^30, which still fits into 32 bits. The bound is 64 times the archive size plus
    // 1 MiB, so with an archive of a few kilobytes 1.11 passes and 1.10 is the first to be
    // refused.
    uint32_t size = 1024;
    h.revisions.push_back(rev("1.21", std::string(size - 1, 'b') + "\n"));
    for (int i = 20; i >= 1; --i) {
        revision r = rev("1." + std::to_string(i), "");
        // Copies the whole base, goes back to its start and copies it again. The expected text can
        // stay empty because this history is never checked for its texts.
        r.delta = delta_ops().copy(size, 0).set(0, 0).copy(size, 0).end();
        size *= 2;
        h.revisions.push_back(r);
    }
    write("bomb.arc", pvcs_fixture::write_history(h));
    history good;
    good.revisions = {rev("1.1", "a\n")};
    write("good.arc", pvcs_fixture::write_history(good));
    int64_t archive_size = static_cast<int64_t>(read_file(dir / "bomb.arc").size());
    std::vector<std::string> e = env();
    // The shell sets the limit and is then replaced by the program, which inherits it. $0 holds
    // the program path and $@ the two archives.
    run_result r =
        run({"/bin/sh", "-c", "ulimit -f 16384; exec \"$0\" \"$@\"", BIRROW_PATH, "bomb.arc", "good.arc"}, e);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "birrow: bomb.arc: rev 1.10 would be rebuilt to more than " +
                  std::to_string(64 * archive_size + (1 << 20)) + " bytes\n");
    EXPECT_FALSE(file_exists(dir / "rcs/bomb.c"));
    EXPECT_TRUE(file_exists(dir / "rcs/hello.c"));
    EXPECT_TRUE(list_dir(dir / "tmp").empty());
}

// Every revision of the copy bomb rebuilds a text of 1 MB from a few dozen
// bytes of archive, within the bound of one text: the texts of the archive
// are bounded together, by default by 1024 times its size plus 16 MB.  The
// archive is refused at the first revision whose text would pass that
// bound, and the setting moves the bound either way.
TEST_F(Birrow, RebuiltTextsOfOneArchiveAreBoundedTogether)
{
    const int doublings = 10, plateau = 40, count = 1 + doublings + plateau;
    write("bomb.arc", pvcs_fixture::write_history(pvcs_fixture::copy_bomb(1024, doublings, plateau)));
    history good;
    good.revisions = {rev("1.1", "a\n")};
    write("good.arc", pvcs_fixture::write_history(good));
    const int64_t archive_size = static_cast<int64_t>(read_file(dir / "bomb.arc").size());
    // The revision whose text takes the texts rebuilt so far (newest first)
    // past the bound.
    auto refused_at = [&](int64_t bound) {
        int64_t size = 1024, sum = 0;
        for (int i = count; i >= 1; --i) {
            if (i < count && i >= count - doublings)
                size *= 2;
            sum += size;
            if (sum > bound)
                return "1." + std::to_string(i);
        }
        return std::string();
    };
    const struct {
        const char *label, *setting;
        int64_t bound; // 0: converted
    } cases[] = {
        {"default", nullptr, 1024 * archive_size + (16 << 20)},
        {"lowered", "pvcstextlimit = 4m\n", 4 << 20},
        {"raised", "pvcstextlimit = 1G\n", 0},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args;
        if (c.setting) {
            write("limit.rc", c.setting);
            args.push_back("-Ylimit.rc");
        }
        args.insert(args.end(), {"bomb.arc", "good.arc"});
        run_result r = birrow(args);
        EXPECT_TRUE(list_dir(dir / "tmp").empty()) << c.label;
        EXPECT_TRUE(file_exists(dir / "rcs/hello.c")) << c.label;
        ::unlink((dir / "rcs/hello.c").c_str());
        if (c.bound) {
            ASSERT_NE(refused_at(c.bound), "") << c.label;
            EXPECT_EQ(r.status, 1) << c.label;
            EXPECT_EQ(r.err,
                      "birrow: bomb.arc: the texts rebuilt up to rev " + refused_at(c.bound) +
                          " would pass " + std::to_string(c.bound) +
                          " bytes in all (pvcstextlimit raises the bound)\n")
                << c.label;
            EXPECT_FALSE(file_exists(dir / "rcs/bomb.c")) << c.label;
            continue;
        }
        EXPECT_EQ(r.status, 0) << c.label << ": " << r.err;
        parsed_archive a;
        std::string text, error;
        ASSERT_TRUE(parse_archive(read_file(dir / "rcs/bomb.c"), a, &error)) << error;
        for (const char *number : {"1.1", "1.40"}) {
            std::string line = std::string(1023, 'b') + "\n", whole;
            for (int i = 0; i < 1024; ++i)
                whole += line;
            EXPECT_TRUE(rcs_testing::rebuild(a, number, text, &error)) << number << ": " << error;
            EXPECT_TRUE(text == whole) << number << ": " << text.size() << " bytes";
        }
    }
}

// A long history of a large text, one line changed per revision, and one
// block moved (so that it is written from full texts): its texts together
// pass the fixed allowance, and the default lets it through.
TEST_F(Birrow, LongHistoryOfALargeTextPassesTheDefaultBound)
{
    const int count = 450;
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("line " + std::to_string(i) + " of a text that many revisions changed\n");
    history h;
    h.work_name = "large.c";
    int64_t total = 0;
    for (int k = count; k >= 1; --k) {
        lines[static_cast<size_t>(k * 7 % 1000)] = "revision " + std::to_string(k) + "\n";
        std::string text;
        for (const std::string &l : lines)
            text += l;
        revision r = rev("1." + std::to_string(k), text);
        r.log = "";
        total += static_cast<int64_t>(text.size());
        h.revisions.push_back(r);
    }
    // The oldest revision moves the second half of its base before the first.
    const std::string &base = h.revisions[count - 2].text;
    uint32_t half = static_cast<uint32_t>(base.find("line 500 "));
    uint32_t size = static_cast<uint32_t>(base.size());
    h.revisions.back().text = base.substr(half) + base.substr(0, half);
    h.revisions.back().delta =
        delta_ops().set(half, 500).copy(size - half, 500).set(0, 0).copy(half, 500).end();
    write("large.arc", pvcs_fixture::write_history(h));
    ASSERT_GT(total, int64_t {16} << 20);
    // Written from full texts: a bound of the head's text refuses it at the
    // next one.
    const std::string head_size = std::to_string(h.revisions.front().text.size());
    write("limit.rc", "pvcstextlimit = " + head_size + "\n");
    run_result r = birrow({"-Ylimit.rc", "large.arc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "birrow: large.arc: the texts rebuilt up to rev 1.449 would pass " + head_size +
                  " bytes in all (pvcstextlimit raises the bound)\n");
    r = birrow({"large.arc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(list_dir(dir / "tmp").empty());
    parsed_archive a;
    std::string error;
    ASSERT_TRUE(parse_archive(read_file(dir / "rcs/large.c"), a, &error)) << error;
    for (int k : {count, count / 2, 1}) {
        std::string text;
        EXPECT_TRUE(rcs_testing::rebuild(a, "1." + std::to_string(k), text, &error)) << k << ": " << error;
        EXPECT_EQ(text, h.revisions[static_cast<size_t>(count - k)].text) << k;
    }
}

// A history of one large text: written by translation, or, when its one
// delta moves a block, from full texts kept in temporary files.
history large_history(const std::string &work_name, bool full_texts)
{
    history h;
    h.work_name = work_name;
    std::string text = numbered_lines(1, 40000);
    h.revisions = {rev("1.2", text)};
    if (full_texts) {
        uint32_t half = static_cast<uint32_t>(text.find("line 20001\n"));
        uint32_t size = static_cast<uint32_t>(text.size());
        h.revisions.push_back(rev("1.1", text.substr(half) + text.substr(0, half)));
        h.revisions[1].delta =
            delta_ops().set(half, 20000).copy(size - half, 20000).set(0, 0).copy(half, 20000).end();
    }
    return h;
}

bool has_prefix_and_suffix(const std::string &text, const std::string &prefix, const std::string &suffix)
{
    return text.size() >= prefix.size() + suffix.size() && text.compare(0, prefix.size(), prefix) == 0 &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A write that fails (here at a file-size limit, the signal ignored) fails
// the file being converted, whether the new archive or a temporary text
// could not be written: no partial archive, no temporary file, and the
// next file is converted.
TEST_F(Birrow, FailedWriteFailsOneFile)
{
    write("out.arc", pvcs_fixture::write_history(large_history("out.c", false)));
    write("text.arc", pvcs_fixture::write_history(large_history("text.c", true)));
    history good;
    good.revisions = {rev("1.1", "a\n")};
    write("good.arc", pvcs_fixture::write_history(good));
    const struct {
        const char *input, *prefix, *suffix;
    } cases[] = {
        {"out.arc", "birrow: write error on output file ./rcs/out.c", ""},
        {"text.arc", "birrow: text.arc: writing temp file ", " for rev 1.2"},
    };
    for (const auto &c : cases) {
        run_result r = run({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", BIRROW_PATH,
                            c.input, "good.arc"},
                           env());
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_TRUE(has_prefix_and_suffix(r.err, c.prefix, c.suffix + std::string(": File too large\n")))
            << c.input << ": " << r.err;
        EXPECT_EQ(list_dir(dir / "rcs"), std::vector<std::string> {"hello.c"}) << c.input;
        EXPECT_TRUE(list_dir(dir / "tmp").empty()) << c.input;
        ::unlink((dir / "rcs/hello.c").c_str());
    }
}

// A small file system mounted for the test, unmounted at the end.
struct small_file_system {
    std::string path;
    bool mounted = false;
    explicit small_file_system(const std::string &where) : path(where)
    {
        ::mkdir(path.c_str(), 0755);
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~small_file_system()
    {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
};

// A full temporary directory or a full archive directory fails the file
// being converted, with the system's reason, and the run goes on.
TEST_F(Birrow, FullDiskFailsOneFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    write("out.arc", pvcs_fixture::write_history(large_history("out.c", false)));
    write("text.arc", pvcs_fixture::write_history(large_history("text.c", true)));
    history good;
    good.revisions = {rev("1.2", "a\n"), rev("1.1", "b\n")};
    good.revisions[1].delta = delta_ops().insert("b\n").end();
    write("good.arc", pvcs_fixture::write_history(good));
    const struct {
        const char *full, *input, *prefix, *suffix;
    } cases[] = {
        {"rcs", "out.arc", "birrow: write error on output file ./rcs/out.c", ""},
        {"small", "text.arc", "birrow: text.arc: writing temp file ", " for rev 1.2"},
    };
    for (const auto &c : cases) {
        small_file_system fs(dir / c.full);
        if (!fs.mounted)
            GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
        std::vector<std::string> e = env();
        for (std::string &v : e)
            if (std::string(c.full) == "small" && v.rfind("TMPDIR=", 0) == 0)
                v = "TMPDIR=" + fs.path;
        run_result r = run({BIRROW_PATH, c.input, "good.arc"}, e);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_TRUE(
            has_prefix_and_suffix(r.err, c.prefix, c.suffix + std::string(": No space left on device\n")))
            << c.input << ": " << r.err;
        EXPECT_EQ(list_dir(dir / "rcs"), std::vector<std::string> {"hello.c"}) << c.input;
        EXPECT_TRUE(list_dir(dir / "tmp").empty()) << c.input;
        EXPECT_TRUE(list_dir(dir / "small").empty()) << c.input;
        ::unlink((dir / "rcs/hello.c").c_str());
    }
}

TEST_F(Birrow, EveryBadFileGetsItsMessageAndTheRunGoesOn)
{
    history good;
    good.revisions = {rev("1.2", "a\nb\n"), rev("1.1", "a\n")};
    write("good.arc", pvcs_fixture::write_history(good));
    history dots = good;
    dots.work_name = "dir/..";
    write("dots.arc", pvcs_fixture::write_history(dots));
    history past = good;
    past.work_name = "past.c";
    past.revisions[1].delta = delta_ops().copy(2, 1).set(4, 2).copy(3, 1).end();
    write("past.arc", pvcs_fixture::write_history(past));
    history late = good;
    late.work_name = "late.c";
    late.revisions[1].delta = delta_ops().copy(2, 1).end();
    late.revisions.push_back(rev("1.1.1.1", "z\n"));
    late.revisions[2].delta = delta_ops().copy(9, 1).end();
    write("late.arc", pvcs_fixture::write_history(late));
    write("junk.arc", std::string("\x1f\x9d\x90junk", 7));
    write("empty.arc", "");
    ::mkdir((dir / "adir").c_str(), 0755); // holds no archive: passed over without a word
    write("adir/junk", "no archive\n");
    ASSERT_EQ(::mkfifo((dir / "pipe.arc").c_str(), 0644), 0); // no writer: opening it must not wait
    run_result r = birrow({"missing.arc", "dots.arc", "past.arc", "late.arc", "junk.arc", "empty.arc", "adir",
                           "pipe.arc", "good.arc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "birrow: input file \"missing.arc\": No such file or directory\n"
              "birrow: dots.arc: unusable working file name \"dir/..\"\n"
              "birrow: past.arc: rev 1.1 copies past the end of its base\n"
              "birrow: late.arc: rev 1.1.1.1 copies past the end of its base\n"
              "birrow: junk.arc: not a PVCS archive\n"
              "birrow: empty.arc: not a PVCS archive\n"
              "birrow: input file \"pipe.arc\": Invalid argument\n");
    // Failed conversions leave nothing behind; the good one is complete.
    EXPECT_EQ(list_dir(dir / "rcs"), std::vector<std::string> {"hello.c"});
    EXPECT_TRUE(list_dir(dir / "tmp").empty());
    // A second run finds the archive and fails for it.
    r = birrow({"good.arc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "birrow: ./rcs/hello.c: file exists already\n");
}

// Bytes of the base left over at the end without a line, and text added
// after a last line without a line feed (which joins that line): no line
// script can say either, so the archive is written from full texts.
TEST_F(Birrow, DeltasThatNoLineScriptCanSayAreWrittenFromFullTexts)
{
    NEEDS_TOOLS("/usr/bin/co");
    history left;
    left.work_name = "left.c";
    left.revisions = {rev("1.3", "x\n"), rev("1.2", "a\nb\n"), rev("1.1", "a\nb")};
    left.revisions[2].delta = delta_ops().copy(3, 2).end();
    history joined;
    joined.work_name = "joined.c";
    joined.revisions = {rev("1.2", "a\nb"), rev("1.1", "a\nbc\n")};
    joined.revisions[1].delta = delta_ops().copy(3, 2).insert("c\n").end();
    // The same bytes, the lines counted back: a line script would run
    // backwards.
    history back;
    back.work_name = "back.c";
    back.revisions = {rev("1.2", "one\ntwo\nthree\nfour\n"), rev("1.1", "three\n")};
    back.revisions[1].delta = delta_ops().set(8, 2).set(8, 1).copy(6, 1).end();
    for (const history *h : {&left, &joined, &back}) {
        std::string text = convert(*h, {});
        expect_texts(*h, text, true);
    }
}

// A difference program that fails on one pair of texts, or writes what is
// no edit script between them, fails that file; the run goes on.
TEST_F(Birrow, DifferenceProgramThatFailsOrLiesFailsItsFileOnly)
{
    NEEDS_TOOLS("/usr/bin/co");
    history h = swapped_lines();
    write("t.arc", pvcs_fixture::write_history(h));
    history plain;
    plain.revisions = {rev("1.2", "a\n"), rev("1.1", "b\n")}; // needs no difference program
    plain.work_name = "one.c";
    write("one.arc", pvcs_fixture::write_history(plain));
    plain.work_name = "two.c";
    write("two.arc", pvcs_fixture::write_history(plain));
    const struct {
        const char *name, *script, *message;
    } programs[] = {
        {"exit2", "exit 2", "failed on rev 1.1 with status 2"},
        {"killed", "kill -9 $$", "failed on rev 1.1 with status 137"},
        {"normal", "echo 1c1; exit 1", "wrote no edit script for rev 1.1: a line that is no edit command"},
        {"garbage", "printf '\\377\\001junk\\n'; exit 1",
         "wrote no edit script for rev 1.1: a line that is no edit command"},
        {"flood", "printf 'd1 1\na2 1\n'; head -c 20000000 /dev/zero | tr '\\0' x; exit 1",
         "wrote no edit script for rev 1.1: more added than the revision holds"},
        {"short", "printf 'd1 1\n'; exit 1",
         "wrote no edit script for rev 1.1: counts that do not give the revision"},
        {"late", "printf 'a2 1\nb\nd1 1\n'; exit 1",
         "wrote no edit script for rev 1.1: edit commands out of order"},
    };
    // The good archives are deleted at the end of each round, because the next one would otherwise
    // be refused for existing files.
    for (const auto &p : programs) {
        std::string program = dir / p.name;
        ASSERT_TRUE(write_script(program, std::string("#!/bin/sh\n") + p.script + "\n"));
        // Only t.arc needs the difference program, so one.arc and two.arc convert before and after
        // its failure.
        run_result r = birrow({"-R" + program, "one.arc", "t.arc", "two.arc"});
        EXPECT_EQ(r.status, 1) << p.name;
        EXPECT_EQ(r.err, "birrow: t.arc: \"" + program + "\" " + p.message + "\n") << p.name;
        EXPECT_EQ(list_dir(dir / "rcs").size(), 2u) << p.name;
        EXPECT_TRUE(file_exists(dir / "rcs/one.c")) << p.name;
        EXPECT_TRUE(file_exists(dir / "rcs/two.c")) << p.name;
        EXPECT_TRUE(list_dir(dir / "tmp").empty()) << p.name;
        ::unlink((dir / "rcs/one.c").c_str());
        ::unlink((dir / "rcs/two.c").c_str());
    }
    // The real program converts it.
    run_result r = birrow({"-R", "t.arc"});
    // An -R without a name is accepted, and the conversion then succeeds.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(check_out(read_file(dir / "rcs/hello.c"), "1.1"), "b\na\n");
}

// A difference program that cannot be started stops every later file
// too: that is fatal, the message names the program tried, and nothing is
// left behind.
TEST_F(Birrow, DifferenceProgramThatCannotStartIsFatal)
{
    history h = swapped_lines();
    write("t.arc", pvcs_fixture::write_history(h));
    const std::string absent = dir / "no-such-diff";
    struct {
        std::vector<std::string> args;
        const char *rc; // conf.rc, when there is one
        std::string program; // the program named
    } cases[] = {
        {{"-R" + absent, "t.arc", "t.arc"}, nullptr, absent},
        {{"-Rnosuchdiff", "t.arc"}, nullptr, "nosuchdiff"},
        {{"-Yconf.rc", "t.arc"}, "diffpath = /opt/nosuch/mydiff\n", "/opt/nosuch/mydiff"},
        {{"-Yconf.rc", "t.arc"}, "diffpath = /opt/nosuch/mydiff\nbirrow = -R\n", "diff"},
    };
    for (const auto &c : cases) {
        if (c.rc)
            write("conf.rc", c.rc);
        // A PATH without programs: not even the default "diff" is found.
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), BIRROW_PATH);
        run_result r =
            run(argv, {"PATH=" + dir / "root", "TMPDIR=" + dir / "tmp", "ROOTDIR=" + dir / "root"});
        EXPECT_EQ(r.status, 1) << c.program;
        EXPECT_EQ(r.err,
                  "birrow: \"" + c.program +
                      "\" command interrupted or failed: No such file or directory\nbirrow aborted\n")
            << c.program;
        EXPECT_FALSE(file_exists(dir / "rcs/hello.c")) << c.program;
        EXPECT_TRUE(list_dir(dir / "tmp").empty()) << c.program;
    }
}

TEST_F(Birrow, InterruptRemovesTemporaryFilesAndPartialOutput)
{
    history h = branchy_history();
    // The jump back to offset 0 forces the comparison of full texts. Without it the interrupting
    // script would never be started.
    h.revisions[2].delta = delta_ops().set(4, 1).copy(4, 1).set(0, 0).copy(4, 1).end();
    h.revisions[2].text = "ine ine ";
    write("t.arc", pvcs_fixture::write_history(h));
    // The difference program interrupts its parent while the archive is half
    // written and the revision files are on disk.
    ASSERT_TRUE(write_script(dir / "interrupt", "#!/bin/sh\nkill -TERM $PPID\nsleep 1\nexit 0\n"));
    // The script sleeps after sending the signal, so the program is interrupted while it still
    // waits for its child. Without -v the clean-up is silent.
    run_result r = birrow({"-R" + dir / "interrupt", "t.arc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(file_exists(dir / "rcs/hello.c"));
    EXPECT_TRUE(list_dir(dir / "tmp").empty());
    // The first run left no archive, so this one gets as far as the difference program again. Only
    // the note about cleaning up is new.
    r = birrow({"-v", "-R" + dir / "interrupt", "t.arc"});
    EXPECT_NE(r.err.find("\nRCS: cleaning up\n\n"), std::string::npos) << r.err;
}

// Damaged archives (bytes changed, cut short) end with a message or a
// conversion, never with a crash, a hang, or a file left behind.
TEST_F(Birrow, DamagedArchivesNeverCrash)
{
    history h = branchy_history();
    const std::string good = pvcs_fixture::write_history(h);
    history b = binary_history();
    const std::string binary = pvcs_fixture::write_history(b);
    // A fixed seed gives the same damage in every run, so a round number reported by a failure is
    // enough to repeat it.
    uint32_t seed = 12345;
    // The comma operator first advances the seed and then returns 24 of its bits, leaving out the
    // lowest 8. Unsigned arithmetic wraps around, which is well defined.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int i = 0; i < 60; ++i) {
        // Every third round damages the binary archive, the others the text one. Of each four
        // rounds one cuts the file to a random length, possibly 0, and the others overwrite one to
        // three bytes.
        std::string bytes = (i % 3 == 2) ? binary : good;
        if (i % 4 == 3) {
            bytes.resize(next() % bytes.size());
        } else {
            for (int k = 0; k < 1 + i % 3; ++k)
                bytes[next() % bytes.size()] = static_cast<char>(next());
        }
        write("m.arc", bytes);
        run_result r = birrow({"m.arc"});
        EXPECT_TRUE(r.status == 0 || r.status == 1) << i;
        // In a build with sanitizers a memory error or undefined behaviour may show only in the
        // error output, so that is searched as well as the status.
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << i << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << i << r.err;
        EXPECT_TRUE(list_dir(dir / "tmp").empty()) << i;
        if (r.status == 1) {
            EXPECT_FALSE(r.err.empty()) << i;
        }
        // The damage may have altered the working name, so whatever was written is listed and
        // removed. A leftover would make later rounds stop at an existing archive.
        for (const std::string &f : list_dir(dir / "rcs")) {
            ::chmod((dir / ("rcs/" + f)).c_str(), 0644);
            ::remove((dir / ("rcs/" + f)).c_str());
        }
    }
}

TEST_F(Birrow, LabelsAndLocksThatCannotBeWrittenAreLeftOut)
{
    NEEDS_TOOLS("/usr/bin/co");
    // The records are written directly, because a history describes whole revisions and this test
    // needs single damaged entries. The explicit length keeps the zero bytes of the raw one.
    writer w;
    w.work_name("a.c");
    w.raw(std::string("S\x00\x05\x02"
                      "x\x00\x01\x00",
                      8)); // label with an odd version length
    // The literal is split after "\x01" because the "e" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    w.label("", "1.1")
        .lock("ann  bob", "1.1")
        .lock("carl", "1.1")
        .lock("d\x01"
              "e\xe9",
              "1.1");
    // In the access list a blank separates names, so it stays, and only the bad bytes become
    // underscores. In a lock holder's name the blanks are replaced too: "ann  bob" turns into
    // "ann__bob".
    w.access("ann\x7f"
             "x bob\x02 c\xff"); // bytes that no archive word may hold
    w.revision("1.1").date({}).owner("ann").full_text("a\n");
    write("t.arc", w.bytes);
    run_result r = birrow({"t.arc"});
    EXPECT_EQ(r.status, 1); // the unusable version number is an error
    EXPECT_EQ(r.err,
              "birrow: file t.arc: unusable version number length 1\n"
              "birrow warning: t.arc: label \"\" without name left out\n"
              "birrow warning: t.arc: label \"x\" without revision left out\n");
    // The archive is written in spite of status 1, without the two unusable labels and with the
    // locks in reverse order.
    std::string text = read_file(dir / "rcs/a.c");
    EXPECT_NE(text.find("access   ann_x bob_ c_;\nsymbols  ;\nlocks    d_e_:1.1 carl:1.1 ann__bob:1.1;\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(check_out(text, "1.1"), "a\n");
}

// A long trunk whose every revision has a branch is written with a small
// stack: the delta nodes of one list are not written by one call per node.
TEST_F(Birrow, LongTrunkWithBranchesEverywhere)
{
    const int count = 3000;
    writer w;
    w.work_name("long.c");
    // Gives 6000 nodes, all with empty texts, so that only the depth of the structure matters. The
    // head 1.3000 comes first as the one full text.
    for (int k = count; k >= 1; --k) {
        std::string trunk = "1." + std::to_string(k);
        w.revision(trunk).date({});
        if (k == count)
            w.full_text("");
        else
            w.delta(delta_ops().end());
        w.revision(trunk + ".1.1").date({}).delta(delta_ops().end());
    }
    write("long.arc", w.bytes);
    // The program runs only if the shell could lower the stack limit, and it inherits that limit.
    // One nested call per node would be likely to use it up.
    run_result r = run({"/bin/sh", "-c", "ulimit -s 256 && exec \"$0\" long.arc", BIRROW_PATH}, env());
    ASSERT_EQ(r.status, 0) << r.err;
    parsed_archive a;
    ASSERT_TRUE(parse_archive(read_file(dir / "rcs/long.c"), a));
    std::vector<std::string> order = node_order(a);
    ASSERT_EQ(order.size(), 2u * count);
    // The first 3000 nodes are the trunk, so index 2999 is 1.1. The branches follow, beginning
    // with that of 1.1 and ending with that of the head.
    EXPECT_EQ(order[count - 1], "1.1");
    EXPECT_EQ(order[count], "1.1.1.1"); // the branches of the last branching node come first
    EXPECT_EQ(order.back(), "1." + std::to_string(count) + ".1.1");
}

// The sample shipped for the demonstration converts, and its revisions
// check out as the history that wrote it.
TEST_F(Birrow, ShippedSampleConverts)
{
    NEEDS_TOOLS("/usr/bin/co");
    write("hello.arc", read_file(SAMPLES_DIR "/hello.arc"));
    run_result r = birrow({"hello.arc"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = read_file(dir / "rcs/hello.c");
    EXPECT_NE(text.find("symbols  fix_branch:1.2.1.1 release_1:1.2;\nlocks    bob:1.3;\n"),
              std::string::npos);
    // The loop variable hides the helper function of the same name. Each revision has to start
    // with the same first line, which rfind with position 0 checks.
    for (const char *rev : {"1.1", "1.2", "1.3", "1.2.1.1"}) {
        std::string out = check_out(text, rev);
        EXPECT_EQ(out.rfind("#include <stdio.h>\n", 0), 0u) << rev;
    }
    EXPECT_NE(check_out(text, "1.2.1.1").find("fflush(stdout);"), std::string::npos);
}

TEST_F(Birrow, ConfiguredDifferenceProgramIsReplacedByR)
{
    // The swapped lines make sure that a difference program is needed. The configured one ends
    // with status 2, which would fail the file, so success shows that -R took its place.
    history h = swapped_lines();
    write("t.arc", pvcs_fixture::write_history(h));
    ASSERT_TRUE(write_script(dir / "exit2", "#!/bin/sh\nexit 2\n"));
    write("rcs.rc", "diffpath=" + dir / "exit2" + "\n");
    run_result r = birrow({"-R/usr/bin/diff", "t.arc"});
    EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace
