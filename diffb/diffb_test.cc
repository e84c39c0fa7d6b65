#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "diffb/byte_diff.h"
#include "diffb/diffb_cli.h"
#include "diffb/edit_script.h"
#include "rcs_version.h"
#include "testing/archive_check.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using test_rng = std::mt19937_64;

byte_view view(const std::string &s)
{
    return byte_view(reinterpret_cast<const unsigned char *>(s.data()), s.size());
}

std::string script_of(const std::string &a, const std::string &b)
{
    std::string out;
    for (const diff_hunk &h : diff_bytes(view(a), view(b)))
        append_hunk(out, h, view(b));
    return out;
}

// The script from a to b must rebuild b exactly under the rules of
// binary-format archives, with no command of a zero count.
void expect_rebuilds(const std::string &a, const std::string &b, const std::string &label)
{
    std::string script = script_of(a, b);
    std::string rebuilt, error;
    ASSERT_TRUE(rcs_testing::apply_script(a, script, true, rebuilt, &error, {.empty_adds = false}))
        << label << ": " << error;
    ASSERT_EQ(rebuilt.size(), b.size()) << label;
    ASSERT_TRUE(rebuilt == b) << label;
    EXPECT_EQ(script.empty(), a == b) << label;
}

// Texts of several kinds: random bytes, a few symbols with line feeds and
// NUL bytes (many repeats), all NUL bytes.
std::string random_text(test_rng &rng, std::size_t size, int kind)
{
    std::string s(size, '\0');
    static const char kFew[] = {'\0', '\n', 'x', '@'};
    for (char &c : s) {
        if (kind == 0)
            c = static_cast<char>(rng() & 0xFF);
        else if (kind == 1)
            c = kFew[rng() % 4];
    }
    return s;
}

std::size_t pick(test_rng &rng, std::size_t bound)
{
    return bound == 0 ? 0 : rng() % bound;
}

// One random edit of the kinds a revision makes: insert, delete, replace,
// move a block, copy a block, append, cut the end.
void random_edit(test_rng &rng, std::string &s, int kind)
{
    std::size_t at = pick(rng, s.size() + 1);
    std::size_t len = 1 + pick(rng, rng() % 4 == 0 ? 2000 : 40);
    switch (rng() % 7) {
    case 0:
        s.insert(at, random_text(rng, len, kind));
        break;
    case 1:
        s.erase(at, len);
        break;
    case 2:
        s.replace(at, len, random_text(rng, len, kind));
        break;
    case 3: {
        std::string piece = s.substr(at, len);
        s.erase(at, len);
        s.insert(pick(rng, s.size() + 1), piece);
        break;
    }
    case 4:
        s.insert(pick(rng, s.size() + 1), s.substr(at, len));
        break;
    case 5:
        s += random_text(rng, len, kind);
        break;
    default:
        s.resize(s.size() - std::min(s.size(), len));
        break;
    }
}

TEST(DiffBytes, RandomPairsRebuild)
{
    test_rng rng(12345);
    const std::size_t sizes[] = {0, 1, 7, 100, 5000, 70000};
    for (int kind = 0; kind < 3; ++kind) {
        for (std::size_t size : sizes) {
            for (int round = 0; round < 6; ++round) {
                std::string a = random_text(rng, size, kind);
                std::string b = a;
                int edits = round == 0 ? 0 : 1 + static_cast<int>(pick(rng, 12));
                for (int e = 0; e < edits; ++e)
                    random_edit(rng, b, kind);
                std::string label = "kind " + std::to_string(kind) + " size " + std::to_string(size) +
                    " round " + std::to_string(round);
                expect_rebuilds(a, b, label);
                expect_rebuilds(b, a, label + " reversed");
            }
        }
    }
}

TEST(DiffBytes, EmptyAndUnrelatedTexts)
{
    test_rng rng(7);
    std::string some = random_text(rng, 3000, 0);
    std::string other = random_text(rng, 2000, 0);
    struct test_case {
        std::string a, b;
        const char *label;
    } cases[] = {
        {"", "", "both empty"},
        {"", some, "from empty"},
        {some, "", "to empty"},
        {some, other, "unrelated"},
        {"abc", "abc\n", "line feed appended"},
        {"abc\n", "abc", "line feed removed"},
        {std::string(100000, '\0'), std::string(99999, '\0'), "NUL bytes, one fewer"},
    };
    for (const test_case &c : cases)
        expect_rebuilds(c.a, c.b, c.label);
    EXPECT_EQ(script_of("", "ab"), "a0 2\nab\n");
    EXPECT_EQ(script_of("ab", ""), "d1 2\n");
    EXPECT_EQ(script_of("x\n", "y\n"), "d1 1\na1 1\ny\n");
    EXPECT_EQ(script_of("abc", "abc\n"), "a3 1\n\n");
}

// An insertion or deletion of k bytes anywhere in a large text is one
// command (plus the k bytes and the extra line feed).
TEST(DiffBytes, SingleChangeInLargeTextIsOneCommand)
{
    test_rng rng(99);
    for (int kind = 0; kind < 3; ++kind) {
        std::string a = random_text(rng, 1 << 20, kind);
        std::string piece = "inserted\x01piece";
        std::string b = a;
        b.insert(654321, piece);
        std::string expect_add = "a654321 " + std::to_string(piece.size()) + "\n" + piece + "\n";
        if (kind == 0) {
            EXPECT_EQ(script_of(a, b), expect_add);
        }
        std::string script = script_of(a, b);
        EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 2) << "kind " << kind;
        std::string c = a;
        c.erase(1000, 300);
        if (kind == 0) {
            EXPECT_EQ(script_of(a, c), "d1001 300\n");
        }
        EXPECT_EQ(diff_bytes(view(a), view(c)).size(), 1u) << "kind " << kind;
    }
}

// Scattered small changes: the script holds little more than the new bytes
// and the command lines.
TEST(DiffBytes, ScatteredEditsGiveSmallScripts)
{
    test_rng rng(4242);
    for (int kind = 0; kind < 3; ++kind) {
        std::string a = random_text(rng, 1 << 20, kind);
        std::string b = a;
        std::size_t changed = 0;
        for (int e = 0; e < 200; ++e) {
            std::size_t at = pick(rng, b.size());
            std::size_t len = 1 + pick(rng, 8);
            b.replace(at, len, random_text(rng, len, 0));
            changed += len;
        }
        std::string script = script_of(a, b);
        expect_rebuilds(a, b, "scattered");
        EXPECT_LE(script.size(), 2 * changed + 200 * 2 * 16) << "kind " << kind;
    }
}

// A block moved from the end to the start: one of the two places costs the
// block's bytes, the rest of the text is kept.
TEST(DiffBytes, MovedBlockKeepsTheRest)
{
    test_rng rng(5);
    std::string a = random_text(rng, 200000, 0);
    std::string b = a.substr(190000) + a.substr(0, 190000);
    std::string script = script_of(a, b);
    expect_rebuilds(a, b, "moved");
    EXPECT_LE(script.size(), 10000u + 64u);
}

// Repeated content (a short period, or NUL bytes) offers many equal blocks;
// the ones chosen must follow the text's own alignment, or the offsets
// drift and whole stretches end up added again.
TEST(DiffBytes, RepeatedContentDoesNotDrift)
{
    test_rng rng(77);
    std::string period = random_text(rng, 100, 0);
    struct test_case {
        std::string base;
        const char *label;
    } cases[] = {
        {[&] {
             std::string s;
             for (int i = 0; i < 5000; ++i)
                 s += period;
             return s;
         }(),
         "period 100"},
        {std::string(500000, '\0'), "NUL bytes"},
    };
    for (const test_case &c : cases) {
        std::string b = c.base;
        std::size_t added = 0;
        for (int e = 0; e < 100; ++e) {
            std::size_t len = 1 + pick(rng, 20);
            b.insert(pick(rng, b.size()), random_text(rng, len, 0));
            added += len;
        }
        std::string script = script_of(c.base, b);
        expect_rebuilds(c.base, b, c.label);
        // Each insertion costs its bytes, a line feed and at most two command
        // lines of up to 16 bytes.
        EXPECT_LE(script.size(), added + 100 * (1 + 2 * 16)) << c.label;
    }
}

// Many rounds of small random pairs over a tiny alphabet: every path of
// the search (exact small gaps, blocks, crossing and overlapping matches).
TEST(DiffBytes, ManySmallPairsRebuild)
{
    test_rng rng(31337);
    for (int round = 0; round < 400; ++round) {
        int kind = round % 3;
        std::string a = random_text(rng, pick(rng, 3000), kind);
        std::string b = a;
        for (int e = 0, n = static_cast<int>(pick(rng, 6)); e < n; ++e)
            random_edit(rng, b, kind);
        expect_rebuilds(a, b, "round " + std::to_string(round));
    }
}

TEST(MergeHunks, ShortCommonRunsJoin)
{
    std::string b = "XaYbZ";
    // Hunks at FILE1 offsets 0 and 2 separated by one common byte join.
    std::vector<diff_hunk> hunks = {{0, 1, 0, 1}, {2, 1, 2, 1}};
    std::vector<diff_hunk> merged = merge_hunks(hunks, view(b));
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].a_len, 3u);
    EXPECT_EQ(merged[0].b_len, 3u);
}

// The program level: options, exit statuses and messages.
class DiffbProgram : public ::testing::Test {
protected:
    std::string file(const std::string &name, const std::string &content)
    {
        return dir_.write(name, content);
    }

    static std::string slurp(std::FILE *f)
    {
        std::string s;
        std::rewind(f);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        return s;
    }

    // Runs diffb_run; returns the status and fills out and err.
    int run(std::vector<std::string> args, std::string &out, std::string &err)
    {
        args.insert(args.begin(), "diffb");
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::FILE *o = std::tmpfile();
        std::FILE *e = std::tmpfile();
        int status = diffb_run(static_cast<int>(args.size()), argv.data(), o, e);
        std::fflush(o);
        std::fflush(e);
        out = slurp(o);
        err = slurp(e);
        std::fclose(o);
        std::fclose(e);
        return status;
    }

    // Runs the built program on a and b with its output going to the file out.
    static rcs_testing::run_result run_to(const std::string &out, const std::string &a, const std::string &b)
    {
        return rcs_testing::run_program(
            {"/bin/sh", "-c", "exec \"$0\" -n \"$1\" \"$2\" > \"$3\"", DIFFB_PROGRAM, a, b, out});
    }

    rcs_testing::scratch_dir dir_ {"diffb-test"};
};

TEST_F(DiffbProgram, ExitStatusesAndOutput)
{
    std::string same1 = file("s1", std::string("a\0b", 3));
    std::string same2 = file("s2", std::string("a\0b", 3));
    std::string other = file("o", std::string("a\0c", 3));
    std::string empty = file("e", "");
    struct test_case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"-n", same1, same2}, 0, ""},
        {{"-n", empty, empty}, 0, ""},
        {{"-n", same1, other}, 1, "d3 1\na3 1\nc\n"},
        {{"-nH", same1, other}, 1, "d3 1\na3 1\nc\n"},
        {{"-nh", "--", empty, other}, 1, std::string("a0 3\na\0c\n", 9)},
    };
    for (const test_case &c : cases) {
        std::string out, err;
        EXPECT_EQ(run(c.args, out, err), c.status) << c.args[0];
        EXPECT_EQ(out, c.out) << c.args[0];
        EXPECT_EQ(err, "");
    }
}

TEST_F(DiffbProgram, TroubleIsStatusTwoWithMessage)
{
    std::string one = file("one", "1");
    std::string missing = dir_ / "missing";
    std::string usage = "Usage: diffb -n file1 file2\n";
    struct test_case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-n", one, missing}, "diffb: cannot open " + missing + ": No such file or directory\n"},
        {{"-n", dir_.path(), one}, "diffb: cannot read " + dir_.path() + ": Is a directory\n"},
        {{"-x", one, one}, "diffb: unknown option \"-x\"\n" + usage},
        {{one, one}, "diffb: option -n is required\n" + usage},
        {{"-n", one}, "diffb: two files are required\n" + usage},
        {{"-n", one, one, one}, "diffb: two files are required\n" + usage},
    };
    for (const test_case &c : cases) {
        std::string out, err;
        EXPECT_EQ(run(c.args, out, err), 2) << c.err;
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(out, "");
    }
}

// The built program answers --help and --version on standard output and
// refuses options it does not have, quoted as written.
TEST_F(DiffbProgram, OptionsAnsweredOrRefused)
{
    std::string one = file("one", "1");
    struct {
        std::vector<std::string> args;
        int status;
        std::string out; // first line of standard output
        std::string err; // first line of standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: diffb -n file1 file2", ""},
        {{"-n", "--version", one, one}, 0, std::string("diffb (rcsconv) ") + RCS_PACKAGE_VERSION, ""},
        {{"--zzz", one, one}, 2, "", "diffb: unknown option \"--zzz\""},
        {{"-xn", one, one}, 2, "", "diffb: unknown option \"-xn\""},
        {{"-nzz", one, one}, 0, "", ""},
        {{"-n", "--", "--help", one}, 2, "", "diffb: cannot open --help: No such file or directory"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), DIFFB_PROGRAM);
        rcs_testing::run_result r = rcs_testing::run_program(argv, rcs_testing::in_dir(dir_.path()));
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(rcs_testing::first_line(r.out), c.out) << c.args[0];
        EXPECT_EQ(rcs_testing::first_line(r.err), c.err) << c.args[0];
    }
}

// The built program itself, as birrow runs it: output redirected to a file.
TEST_F(DiffbProgram, BuiltProgramWritesScript)
{
    std::string a = file("a", std::string(5000, '\0'));
    std::string b_text = std::string(2500, '\0') + "new" + std::string(2500, '\0');
    std::string b = file("b", b_text);
    std::string out = dir_ / "out";
    rcs_testing::run_result r = run_to(out, a, b);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(rcs_testing::read_file(out), "a2500 3\nnew\n");
    EXPECT_EQ(run_to(out, a, a).status, 0);
}

// A script that cannot be written is trouble, not a difference.
TEST_F(DiffbProgram, WriteFailureIsStatusTwo)
{
    std::string a = file("a", "old");
    std::string b = file("b", "new");
    rcs_testing::run_result r = run_to("/dev/full", a, b);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "diffb: write error: No space left on device\n");
}

} // namespace
