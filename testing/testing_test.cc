// Tests of the shared test support: the scratch directory goes with what
// is in it, the runner passes arguments, environment and input as given
// and stops a program at its timeout, the archive checker refuses scripts
// out of order or out of bounds.
#include "testing/archive_check.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scoped_env.h"
#include "testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace rcs_testing;

// The entries get mode 0, which stops an ordinary user from listing or searching the directory, so
// removal has to restore access first. The link must be removed as a link: kept lives in outside,
// which outlives dir and would show any damage.
TEST(ScratchDir, RemovesReadOnlyEntriesAndLeavesLinkTargets)
{
    scratch_dir outside("testing-test");
    std::string kept = outside.write("kept", "x");
    std::string path;
    {
        // The inner scope ends before the checks, so that the destructor has done its work by the
        // time path is looked up.
        scratch_dir dir("testing-test");
        path = dir.path();
        ASSERT_EQ(mkdir((dir / "ro").c_str(), 0755), 0);
        dir.write("ro/file", "bytes");
        ASSERT_EQ(symlink(kept.c_str(), (dir / "ro/link").c_str()), 0);
        // The file loses its mode before the directory does, because a directory of mode 0 can no
        // longer be searched for the file.
        ASSERT_EQ(chmod((dir / "ro/file").c_str(), 0), 0);
        ASSERT_EQ(chmod((dir / "ro").c_str(), 0), 0);
        EXPECT_EQ(file_mode(dir / "ro"), 0u);
    }
    EXPECT_FALSE(file_exists(path));
    EXPECT_EQ(read_file(kept), "x");
    EXPECT_EQ(list_dir(outside.path()), std::vector<std::string> {"kept"});
}

TEST(RunProgram, ArgumentsEnvironmentInputAndOutputs)
{
    scratch_dir dir("testing-test");
    run_options o;
    o.dir = dir.path();
    // This list replaces the inherited environment, as the check for HOME= below shows. PATH is in
    // it so that the shell still finds env and cat.
    o.env = std::vector<std::string> {"ONLY=this", "PATH=/usr/bin:/bin"};
    o.input = "from input\n";
    // The shell takes the first sh as $0, and printf repeats its format for each of the three
    // arguments after it. The quoted $@ passes them on unsplit and unexpanded.
    run_result r = run_program({"/bin/sh", "-c", "printf '%s|' \"$@\"; pwd; env; cat; echo oops >&2; exit 3",
                                "sh", "a b", "$HOME", "*"},
                               o);
    EXPECT_EQ(r.status, 3);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.err, "oops\n");
    // The first 11 characters are "a b" (3), a bar, "$HOME" (5), a bar and "*". A twelfth, the
    // last bar, runs straight into what pwd prints.
    EXPECT_EQ(r.out.substr(0, 11), "a b|$HOME|*");
    EXPECT_NE(r.out.find(dir.path() + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ONLY=this\n"), std::string::npos) << r.out;
    // The argument $HOME in the output is followed by a bar, not an equals sign, so only an
    // inherited variable could match here.
    EXPECT_EQ(r.out.find("HOME="), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("from input\n"), std::string::npos) << r.out;
    // No input given: an empty one; a large output is taken whole.
    r = run_program({"sh", "-c", "cat; head -c 300000 /dev/zero"});
    EXPECT_EQ(r.status, 0);
    // This is more than a Linux pipe holds by default (65536 bytes), so the output has to be read
    // while the program still runs. Zero bytes also show that the output is not cut at the first
    // NUL.
    EXPECT_EQ(r.out, std::string(300000, '\0'));
}

TEST(RunProgram, StartFailureSignalAndTimeout)
{
    // A program that cannot be started is told by status 127, the shell's own value for a command
    // not found.
    EXPECT_EQ(run_program({"no-such-program-here"}).status, 127);
    // $$ is the shell's own process number, so the shell dies by the signal and has no exit
    // status; status is then -1.
    run_result r = run_program({"sh", "-c", "kill -TERM $$"});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.signal, SIGTERM);
    run_options o;
    o.timeout_seconds = 1;
    // The background sleep inherits the shell's output and would keep it open for 30 seconds if
    // only the shell were killed.
    r = run_program({"sh", "-c", "sleep 30 & sleep 30"}, o);
    EXPECT_TRUE(r.timed_out);
    EXPECT_EQ(r.signal, SIGKILL);
}

TEST(RunProgram, EnvironmentWithout)
{
    setenv("RCS_TESTING_DROPPED", "1", 1);
    std::vector<std::string> env = environment_without({"RCS_TESTING_DROPPED"}, {"ADDED=1"});
    // rfind from position 0 can match only at the start, so a result of 0 means that the entry is
    // this variable. The equals sign keeps longer names with the same beginning apart.
    for (const std::string &e : env)
        EXPECT_NE(e.rfind("RCS_TESTING_DROPPED=", 0), 0u);
    EXPECT_EQ(env.back(), "ADDED=1");
    unsetenv("RCS_TESTING_DROPPED");
}

TEST(ScopedEnv, SetsUnsetsAndPutsBack)
{
    setenv("RCS_TESTING_A", "old", 1);
    unsetenv("RCS_TESTING_B");
    {
        // A null value unsets the variable. RCS_TESTING_B comes twice, so putting back must end at
        // its state before the first entry, unset, and not at "new".
        scoped_env env({{"RCS_TESTING_A", nullptr}, {"RCS_TESTING_B", "new"}, {"RCS_TESTING_B", "newer"}});
        EXPECT_EQ(getenv("RCS_TESTING_A"), nullptr);
        EXPECT_STREQ(getenv("RCS_TESTING_B"), "newer");
    }
    EXPECT_STREQ(getenv("RCS_TESTING_A"), "old");
    EXPECT_EQ(getenv("RCS_TESTING_B"), nullptr);
    unsetenv("RCS_TESTING_A");
}

// Numbers count lines in a text script and bytes in a binary one, and positions refer to the
// source, not to the result so far. In the first case d2 1 drops b, and a3 2 still means after the
// third source line, c. In binary the line feed after the added bytes ends the command and is not
// content: a3 2 with three line feeds adds two.
TEST(ApplyScript, LinesAndBytes)
{
    struct {
        const char *source, *script;
        bool binary;
        const char *want; // null: refused
    } cases[] = {
        {"a\nb\nc\n", "d2 1\na3 2\nx\ny\n", false, "a\nc\nx\ny\n"},
        {"a\nb\nc", "d3 1\na3 1\nz", false, "a\nb\nz"},
        {"a\nb\n", "a0 1\nx\na0 1\ny\n", false, "x\ny\na\nb\n"}, // two adds at one line
        {"a\n", "a1 0\n", false, "a\n"},
        {"a\nb\n", "d2 1\nd1 1\n", false, nullptr}, // out of order
        {"a\nb\n", "d2 2\n", false, nullptr}, // past the end
        {"a\nb\n", "a3 1\nx\n", false, nullptr}, // past the end
        {"a\nb\n", "d1 0\n", false, nullptr}, // deletes nothing
        {"a\nb\n", "a1 2\nx\n", false, nullptr}, // cut short
        {"a\nb\n", "x1 1\n", false, nullptr}, // no command
        {"a\nb\n", "d1 1", false, nullptr}, // no line end
        {"abcdef", "d2 2\na6 2\nxy\n", true, "adefxy"},
        {"abc", "a3 2\n\n\n", true, "abc\n\n"},
        {"abc", "a1 1\nx", true, nullptr}, // no line feed after the byte
        {"abc", "a1 3\nxy", true, nullptr}, // cut short
        {"abc", "d3 2\n", true, nullptr}, // past the end
    };
    for (const auto &c : cases) {
        std::string out, error;
        bool ok = apply_script(c.source, c.script, c.binary, out, &error);
        EXPECT_EQ(ok, c.want != nullptr) << c.script << ": " << error;
        if (ok && c.want) {
            EXPECT_EQ(out, c.want) << c.script;
        }
    }
    std::string out;
    // The same kind of empty add is accepted in the table above under the default options;
    // empty_adds turns it into a refusal. The error pointer may be null.
    EXPECT_FALSE(apply_script("abc", "a1 0\n", true, out, nullptr, {.empty_adds = false}));
}

constexpr const char *kArchive =
    "head\t1.2;\naccess;\nsymbols;\nlocks; strict;\ncomment\t@# @;\n\n\n"
    "1.2\ndate\t2020.01.02.00.00.00;\tauthor a;\tstate Exp;\nbranches;\nnext\t1.1;\n\n"
    "1.1\ndate\t2020.01.01.00.00.00;\tauthor a;\tstate Exp;\nbranches\n\t1.1.1.1;\n"
    "next\t;\n\n"
    "1.1.1.1\ndate\t2020.01.03.00.00.00;\tauthor a;\tstate Exp;\nbranches;\nnext\t;\n\n\n"
    "desc\n@@\n\n\n1.2\nlog\n@two\n@\ntext\n@one\ntwo\n@\n\n\n"
    "1.1\nlog\n@one\n@\ntext\n@d2 1\n@\n\n\n"
    "1.1.1.1\nlog\n@branch\n@\ntext\n@a1 1\nside\n@\n";

TEST(ArchiveCheck, RebuildsEveryRevision)
{
    parsed_archive a;
    std::string error;
    ASSERT_TRUE(parse_archive(kArchive, a, &error)) << error;
    EXPECT_FALSE(a.binary());
    EXPECT_EQ(a.text_order, (std::vector<std::string> {"1.2", "1.1", "1.1.1.1"}));
    std::map<std::string, std::string> texts;
    ASSERT_TRUE(rebuild_all(a, texts, &error)) << error;
    EXPECT_EQ(texts,
              (std::map<std::string, std::string> {
                  {"1.2", "one\ntwo\n"}, {"1.1", "one\n"}, {"1.1.1.1", "one\nside\n"}}));
    std::string one;
    ASSERT_TRUE(rebuild(a, "1.1.1.1", one, &error)) << error;
    EXPECT_EQ(one, "one\nside\n");
    EXPECT_FALSE(rebuild(a, "1.3", one, &error));

    std::string bad = kArchive;
    bad.replace(bad.find("@d2 1\n"), 6, "@d3 1\n");
    EXPECT_FALSE(check_archive(bad, &error));
    EXPECT_NE(error.find("revision 1.1: delete out of order or range"), std::string::npos) << error;
    // The first 40 characters end just after "strict", before its semicolon, so the header is
    // incomplete.
    EXPECT_FALSE(check_archive(std::string(kArchive).substr(0, 40), &error));
    EXPECT_NE(error.find("does not parse"), std::string::npos) << error;
}

} // namespace
