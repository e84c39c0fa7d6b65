/*
 * Checks how names from list files and the command line become one input list. List files are
 * written into a scratch directory, and the helper build passes them with the arguments to
 * build_input_list while capturing the diagnostics. Tests then compare the names, the exact
 * message text and, where it matters, the growth of the error and warning counts.
 */
#include "common/diag.h"
#include "testing/captured_stream.h"
#include "common/inputlist.h"
#include "testing/scoped_env.h"
#include "testing/scratch_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

using name_list = std::vector<std::string>;

// Takes args by value because build_input_list rewrites backslashes inside the argv strings; the
// caller's own strings stay as they were. err, when given, is overwritten with this call's
// messages, not appended to.
name_list build(const list_files &lists, std::vector<std::string> args, std::string *err = nullptr)
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    rcs_testing::captured_stream capture(diag_set_stream);
    name_list names = build_input_list(lists, int(argv.size()), argv.data());
    std::string out = capture.take();
    if (err)
        *err = out;
    return names;
}

TEST(InputList, EmptyWithoutListsAndArguments)
{
    EXPECT_TRUE(build({}, {}).empty());
}

TEST(InputList, CommandLineNamesKeepTheirCaseAndGetSlashesInPlace)
{
    // Calls build_input_list directly, since build would make the change in a copy and the second
    // check could not see it.
    std::string arg = "Src\\Sub\\s.Makefile";
    char *argv[] = {arg.data()};
    name_list names = build_input_list({}, 1, argv);
    EXPECT_EQ(names, name_list {"Src/Sub/s.Makefile"});
    EXPECT_EQ(arg, "Src/Sub/s.Makefile");
    EXPECT_EQ(build({}, {"S.\xC4X", "a", "B"}), (name_list {"S.\xC4X", "a", "B"}));
}

TEST(InputList, ListFileLines)
{
    rcs_testing::scratch_dir dir;
    std::string line100(100, 'n');
    std::string longest(kListLineMax, 'n');
    // The explicit lengths keep std::string from stopping at the first NUL. Of the 16 bytes, the
    // doubled NUL makes an empty name, which is dropped, and "s.d" counts though no NUL ends it.
    // In the junk case the leading NUL ends an empty name and the other three bytes form one name.
    // The 9000 blanks do no harm because a line is trimmed before its length is measured.
    struct {
        const char *label;
        std::string content;
        name_list expected;
    } cases[] = {
        {"names as written", "S.Foo\nsub/s.bar\n", {"S.Foo", "sub/s.bar"}},
        {"DOS names of no file", "sub\\s.bar\n", {"sub/s.bar"}},
        {"blanks around names", "  s.a \t\r\n\ts.b\n", {"s.a", "s.b"}},
        {"blank lines", "\n   \n\t\r\ns.a\n\n", {"s.a"}},
        {"1Ah lines", "\x1a\ns.a\n  \x1a rest\n", {"s.a"}},
        {"no final line feed", "s.a\ns.b", {"s.a", "s.b"}},
        {"a long line is one name", line100 + "s.b\n", {line100 + "s.b"}},
        {"the longest name", longest + "\ns.b\n", {longest, "s.b"}},
        {"blanks after the longest name", longest + std::string(9000, ' ') + "\ns.b", {longest, "s.b"}},
        {"inner blanks kept", "my file\n", {"my file"}},
        {"empty file", "", {}},
        // A NUL makes the list one of NUL-ended names, each exactly as
        // written: no line feed in a name can split it.
        {"NUL-ended names", std::string("s.a\nb\0 s.c \0\0s.d", 16), {"s.a\nb", " s.c ", "s.d"}},
        {"binary junk", std::string("\0\xff\x01\n", 4), {"\xff\x01\n"}},
    };
    for (const auto &c : cases) {
        std::string list = dir.write("list", c.content);
        std::string err;
        EXPECT_EQ(build({list}, {}, &err), c.expected) << c.label;
        // Silence also depends on the scratch file passing host_distrust; a distrusted list would
        // draw a warning and give no names.
        EXPECT_EQ(err, "") << c.label;
    }
}

TEST(InputList, TooLongLineIsAnErrorAndNoName)
{
    diag_set_program("tolmach");
    rcs_testing::scratch_dir dir;
    std::string list = dir.write("list",
                                 "s.a\n" + std::string(kListLineMax, 'n') + " x\n" +
                                     std::string(3 * kListLineMax, 'n') + "\ns.b\n");
    int errors = diag_error_count();
    std::string err;
    EXPECT_EQ(build({list}, {}, &err), (name_list {"s.a", "s.b"}));
    std::string tail = " of list file " + list + " is longer than 4095 characters\n";
    EXPECT_EQ(err, "tolmach: line 2" + tail + "tolmach: line 3" + tail);
    EXPECT_EQ(diag_error_count(), errors + 2);

    // So in a list of NUL-ended names, counted by name.
    std::string longest(kListLineMax, 'n');
    // The first name just fits with 4095 characters, the second is one over, and the third ends at
    // the end of the file.
    list = dir.write("list0", longest + '\0' + longest + "x" + '\0' + "s.b");
    EXPECT_EQ(build({list}, {}, &err), (name_list {longest, "s.b"}));
    EXPECT_EQ(err,
              "tolmach: name 2 of list file " + list + " is longer than " + std::to_string(kListLineMax) +
                  " characters\n");
}

TEST(InputList, ListFilesFirstInOrderThenArguments)
{
    rcs_testing::scratch_dir dir;
    std::string one = dir.write("one", "s.1\ns.2\n");
    std::string two = dir.write("two", "s.3\n");
    // The lists are given as two, one, so the result shows option order rather than name order.
    EXPECT_EQ(build({two, one}, {"S.4"}), (name_list {"s.3", "s.1", "s.2", "S.4"}));
}

TEST(InputList, MissingListFileWarnsOnceAndCounts)
{
    diag_set_program("tolmach");
    rcs_testing::scratch_dir dir;
    std::string one = dir.write("one", "s.1\n");
    int warnings = diag_warning_count(), errors = diag_error_count();
    std::string err;
    name_list names = build({dir / "none", one}, {"s.2"}, &err);
    EXPECT_EQ(names, (name_list {"s.1", "s.2"}));
    EXPECT_EQ(err, "tolmach warning: File does not exist; ignoring input file " + (dir / "none") + "\n");
    EXPECT_EQ(diag_warning_count(), warnings + 1);
    // A missing list must not count as an error, since front_end_main turns any error into exit
    // status 1.
    EXPECT_EQ(diag_error_count(), errors);

    // A directory in place of a list file cannot be read as one.
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    // A directory can be opened for reading, so read_list_file needs its S_ISDIR test to end in
    // this same warning.
    EXPECT_EQ(build({dir / "sub"}, {}, &err), name_list {});
    EXPECT_EQ(err, "tolmach warning: File does not exist; ignoring input file " + (dir / "sub") + "\n");
}

TEST(InputList, FreeListFiles)
{
    list_files lists = {"a", "b"};
    free_list_files(lists);
    EXPECT_TRUE(lists.empty());
}

} // namespace
