/*
 * Checks the name mapping in both directions on an instance built by hand, without registering a
 * caller. Each test starts from the default options and one fixed current directory, then sets the
 * options it needs. The tables try single patterns directly, while the other tests go through the
 * reverse and forward helpers, which also check the returned status.
 */
#include "archive/vc_config.h"
#include "archive/vc_names.h"
#include "archive/vc_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class VcNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Relative names in the tests resolve against this directory, so many expected values
        // begin with it.
        inst.cwd = "/home/u/src";
        config_set_defaults(inst);
    }
    // Gives an empty string when the mapping fails, since working is then left as it was; such
    // callers check the status alone.
    std::string reverse(const std::string &name, int expected_status = 0)
    {
        std::string working;
        EXPECT_EQ(vc_reverse_map(inst, name, &working), expected_status) << name;
        return working;
    }
    std::vector<std::string> forward(const std::string &name)
    {
        std::vector<std::string> out;
        EXPECT_EQ(vc_forward_candidates(inst, name, &out), 0) << name;
        return out;
    }
    vc_instance inst;
};

TEST_F(VcNames, MakeAbsolute)
{
    // Four "../" pieces are one more than the current directory has levels, so the climb stops at
    // "/". Backslashes count as separators in leading pieces but are kept as written in the rest,
    // and ".." after a first plain piece is not resolved.
    struct {
        const char *name;
        const char *absolute;
    } cases[] = {
        {"foo.c", "/home/u/src/foo.c"},
        {"./foo.c", "/home/u/src/foo.c"},
        {"././rcs/foo.c", "/home/u/src/rcs/foo.c"},
        {"../foo.c", "/home/u/foo.c"},
        {"../../../../foo.c", "/foo.c"},
        {".\\..\\x\\foo.c", "/home/u/x\\foo.c"},
        {"/abs/foo.c", "/abs/foo.c"},
        {"\\abs\\foo.c", "\\abs\\foo.c"},
        {"a/../b", "/home/u/src/a/../b"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vc_make_absolute(inst, c.name), c.absolute) << c.name;
    // The joined name has 12 + 4081 = 4093 characters.
    const std::string deep = std::string(2040, 'x') + "/" + std::string(2040, 'y');
    EXPECT_EQ(vc_make_absolute(inst, deep), "/home/u/src/" + deep) << "names grow as they need";
}

TEST_F(VcNames, SameNameIgnoresCaseAndSlashKind)
{
    EXPECT_TRUE(vc_same_name("/A/rcs\\Foo.C", "/a\\RCS/foo.c"));
    EXPECT_FALSE(vc_same_name("/a/foo.c", "/a/foo.cc"));
    EXPECT_FALSE(vc_same_name("/a/foo.c", "/a/fo.c"));
}

TEST_F(VcNames, DefaultPatternBothWays)
{
    EXPECT_EQ(forward("foo.c"), std::vector<std::string> {"/home/u/src/rcs/foo.c"});
    // The directory is empty here, and the drive is what keeps the result absolute.
    EXPECT_EQ(forward("/foo.c"), std::vector<std::string> {"/rcs/foo.c"});
    EXPECT_EQ(forward("sub\\foo.c"), std::vector<std::string> {"/home/u/src/sub/rcs/foo.c"});
    EXPECT_EQ(reverse("/home/u/src/rcs/foo.c"), "/home/u/src/foo.c");
    // Does not fit as given, because the default pattern wants a leading separator; it fits once
    // made absolute.
    EXPECT_EQ(reverse("rcs/foo.c"), "/home/u/src/foo.c");
    EXPECT_EQ(reverse("RCS\\foo.c"), "/home/u/src/foo.c");
    EXPECT_EQ(reverse("/rcs/foo.c"), "/foo.c");
    // The last "rcs" is the archive directory, the earlier one an ordinary directory.
    EXPECT_EQ(reverse("/a/rcs/b/rcs/foo.c"), "/a/rcs/b/foo.c");
    // The three failures differ: no "rcs" directory in the name, no file after it, and a further
    // directory between it and the file.
    reverse("foo.c", kVcNoWorkingName);
    reverse("rcs/", kVcNoWorkingName);
    reverse("/x/rcs/sub/foo.c", kVcNoWorkingName);
}

TEST_F(VcNames, InsideAnArchiveDirectoryPlainNamesAreArchives)
{
    inst.cwd = "/home/u/src/rcs";
    // Made absolute, the plain name lies directly in an "rcs" directory, so it maps to the
    // directory above.
    EXPECT_EQ(reverse("foo.c"), "/home/u/src/foo.c");
}

TEST_F(VcNames, NoFilePart)
{
    std::vector<std::string> out;
    EXPECT_EQ(vc_forward_candidates(inst, "dir/", &out), kVcCannotMakeArchiveName);
    EXPECT_EQ(vc_forward_candidates(inst, "", &out), kVcCannotMakeArchiveName);
}

TEST_F(VcNames, ExpandPattern)
{
    // The "/arch/%d/%f" rows cover the root boundary: "/work" and "/work/" both strip the
    // directory, while "/workshop" keeps its full path. The last three rows cover text that is no
    // code or a code out of place: "%x" is kept, "%%" becomes one "%", "%v" after the start adds
    // nothing, and a final "%" stays.
    struct {
        const char *pattern;
        const char *name;
        const char *root;
        const char *expected;
    } cases[] = {
        {"%v:%d/rcs/%f", "/src/a.c", "", "/src/rcs/a.c"},
        {"%v:%d\\rcs\\%f", "/src/a.c", "", "/src\\rcs\\a.c"},
        {"/arch/%d/%f", "/work/proj/a.c", "/work", "/arch/proj/a.c"},
        {"/arch/%d/%f", "/work/a.c", "/work", "/arch/a.c"},
        {"/arch/%d/%f", "/work/a.c", "/work/", "/arch/a.c"},
        {"/arch/%d/%f", "/workshop/a.c", "/work", "/arch/workshop/a.c"},
        {"/arch", "/src/a.c", "", "/arch/src/a.c"},
        {"/arch/", "/work/p/a.c", "/work", "/arch/p/a.c"},
        {"/arch/%x/%%/%f", "/src/a.c", "", "/arch/%x/%/a.c"},
        {"%d/%v%f", "/src/a.c", "", "/src/a.c"},
        {"%f%", "/src/a.c", "", "a.c%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vc_expand_pattern(c.pattern, c.name, c.root), c.expected) << c.pattern << " " << c.name;
}

TEST_F(VcNames, MatchPattern)
{
    // Rows with a null working name must be refused: "/archive" only shares letters with the root
    // "/arch", "a:b" has a colon in the file name, and "x/rcs/a.c" lacks the leading separator
    // that "%v:" needs. Where the directory comes out empty, the root is not added and the bare
    // "a.c" is expected.
    struct {
        const char *name;
        const char *pattern;
        const char *root;
        const char *working; // null: does not fit
    } cases[] = {
        {"/arch/proj/a.c", "/arch/%d/%f", "/work", "/work/proj/a.c"},
        {"/arch/a.c", "/arch/%d/%f", "/work", "a.c"},
        {"/ARCH/Proj/a.c", "/arch/%d/%f", "", "Proj/a.c"},
        {"/arch/src/a.c", "/arch", "/work", "/work/src/a.c"},
        {"/archive/a.c", "/arch", "", nullptr},
        {"/arch/", "/arch", "", nullptr},
        {"/x/rcs/a:b", "%v:%d/rcs/%f", "", nullptr},
        {"/x/rcs/a.c", "%v:%d/rcs/%f", "", "/x/a.c"},
        {"x/rcs/a.c", "%v:%d/rcs/%f", "", nullptr},
        {"x/rcs/a.c", "%d/rcs/%f", "/w", "/w/x/a.c"},
        {"rcs/a.c", "%d/rcs/%f", "/w", "a.c"},
        {"/arch/%x/a.c", "/arch/%x/%f", "", "a.c"},
        {"/arch/a.c,v", "/arch/%f,v", "", "a.c"},
        {"/arch/a.c", "/arch/%f,v", "", nullptr},
    };
    for (const auto &c : cases) {
        std::string working;
        bool fits = vc_match_pattern(c.name, c.pattern, c.root, &working);
        EXPECT_EQ(fits, c.working != nullptr) << c.name << " " << c.pattern;
        // The second test keeps a null pointer out of the string comparison when a row that should
        // be refused fits after all.
        if (fits && c.working) {
            EXPECT_EQ(working, c.working) << c.name << " " << c.pattern;
        }
    }
}

TEST_F(VcNames, RcsWorkWithAnArchiveTree)
{
    // With this root "/work/proj" shrinks to "proj" on the way to the archive, and the reverse
    // direction puts "/work" back.
    config_set(inst, "rcswork", "/work", 0);
    config_set(inst, "rcspath", "/arch/%d/%f", 0);
    EXPECT_EQ(forward("/work/proj/a.c"), std::vector<std::string> {"/arch/proj/a.c"});
    EXPECT_EQ(reverse("/arch/proj/a.c"), "/work/proj/a.c");
}

TEST_F(VcNames, PathListOrderAndWorkToArchFirst)
{
    // The empty element between the two semicolons must yield no candidate.
    config_set(inst, "rcspath", "%v:%d/rcs/%f;;/arch", 0);
    config_set(inst, "worktoarch /home/u", "/map/%d/%f", 0);
    config_set(inst, "worktoarch /other", "/never/%f", 0);
    // The empty pattern makes this entry count for nothing, although its key is the closest root;
    // the "/home/u" entry supplies the first candidate instead.
    config_set(inst, "worktoarch /home/u/src", "", 0);
    EXPECT_EQ(forward("a.c"),
              (std::vector<std::string> {"/map/src/a.c", "/home/u/src/rcs/a.c", "/arch/home/u/src/a.c"}));
    EXPECT_EQ(reverse("/map/src/a.c"), "/home/u/src/a.c");
    // Fits neither a mapping entry nor the first rcspath element, so the plain root "/arch" at the
    // end of the list has to answer.
    EXPECT_EQ(reverse("/arch/home/u/src/a.c"), "/home/u/src/a.c");
}

TEST_F(VcNames, NamesBuiltKeepTheirCase)
{
    // Patterns are recognised without regard to case; the names built
    // keep the case of the name and of the pattern.
    EXPECT_EQ(forward("Src/Main.C"), std::vector<std::string> {"/home/u/src/Src/rcs/Main.C"});
    EXPECT_EQ(reverse("Src/RCS/Main.C"), "/home/u/src/Src/Main.C");
    config_set(inst, "rcspath", "%v:%d/RCS/%f,v", 0);
    EXPECT_EQ(forward("Makefile"), std::vector<std::string> {"/home/u/src/RCS/Makefile,v"});
    // The suffix ",V" matches the pattern's ",v", and neither is part of the working name.
    EXPECT_EQ(reverse("rcs/Makefile,V"), "/home/u/src/Makefile");
    config_set(inst, "WorkToArch /Work", "/Arch/%d/%f", 0);
    EXPECT_EQ(forward("/work/Proj/A.c").front(), "/Arch/Proj/A.c");
    // The "/Work" in the result is spelled as in the option's key, and "Proj/A.c" as in the
    // archive name.
    EXPECT_EQ(reverse("/arch/Proj/A.c"), "/Work/Proj/A.c");
}

TEST_F(VcNames, WorkToArchGivingTheArchiveBackFails)
{
    // Key and pattern name the same tree, so "/same/x/a.c" maps to itself and is reported as
    // having no working name.
    config_set(inst, "worktoarch /same", "/same/%d/%f", 0);
    reverse("/same/x/a.c", kVcNoWorkingName);
}

} // namespace
