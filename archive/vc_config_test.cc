/*
 * Tests the option store mostly through the config_ functions on an instance held by the fixture,
 * so no caller has to be registered. Settings are written to real files in a scratch directory and
 * read back with config_read_file, then checked through config_get and config_test or directly in
 * the instance's records. Within a test the reads build on each other, so the order of the steps
 * matters. The last test needs no instance and works on the environment instead.
 */
#include "archive/vc_config.h"
#include "archive/vc_status.h"
#include "testing/captured_stream.h"
#include "testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Each test starts from a new instance that already holds the built-in defaults, so options such
// as writeprotect exist before any file is read.
class VcConfig : public ::testing::Test {
protected:
    void SetUp() override { config_set_defaults(inst); }
    // A new configuration file holding content; its path.
    std::string file(const std::string &content)
    {
        // The counter gives every file its own name, rc1, rc2 and so on, so a test can read
        // several without overwriting one.
        return dir.write("rc" + std::to_string(++files), content);
    }
    // Reads as a file named by the user, not a found one; flags stands for the extra flags, such
    // as kVcOptSystem for the system-wide file.
    int read(const std::string &content, unsigned flags = 0)
    {
        return config_read_file(inst, file(content).c_str(), flags);
    }
    // Gives the stored record itself, since config_get and config_test do not show the flags. The
    // name must be in lower case and without prefixes, as it is stored.
    const vc_option *find(const std::string &name)
    {
        for (const vc_option &o : inst.options)
            if (o.name == name)
                return &o;
        return nullptr;
    }
    vc_instance inst;
    rcs_testing::scratch_dir dir {"vcconf"};
    int files = 0;
};

TEST_F(VcConfig, BuiltInDefaults)
{
    for (const char *name : {"addcr", "century", "keywordexpand", "writeprotect"}) {
        ASSERT_NE(find(name), nullptr) << name;
        EXPECT_EQ(find(name)->flags, kVcOptSystem) << name;
        EXPECT_TRUE(config_test(inst, name)) << name;
    }
    EXPECT_STREQ(config_get(inst, "logformat", "x"), "%C %u %r %f %D %l");
    EXPECT_STREQ(config_get(inst, "rcspath", kVcDefaultRcsPath), "%v:%d/rcs/%f");
    // compress is not among the defaults, so here the prefix of the question decides the answer.
    EXPECT_FALSE(config_test(inst, "nocompress"));
    EXPECT_TRUE(config_test(inst, "compress"));
}

TEST_F(VcConfig, LineForms)
{
    // The rcspath line covers blanks around "=" and a trailing comment, the LogName line a tab to
    // be trimmed, and the line of three blanks must be skipped rather than refused.
    ASSERT_EQ(read("# comment\n"
                   "rcspath  =   /arch/%d/%f   # where archives live\n"
                   "\n"
                   "   \n"
                   "nocompress\n"
                   "EnforceNoStrictlocks\n"
                   "LogName = Somebody\t\n"),
              0);
    EXPECT_STREQ(config_get(inst, "rcspath", "d"), "/arch/%d/%f");
    // Lookup ignores letter case because both the stored and the asked name are folded.
    EXPECT_STREQ(config_get(inst, "RCSPATH", "d"), "/arch/%d/%f");
    ASSERT_NE(find("compress"), nullptr);
    EXPECT_EQ(find("compress")->flags, kVcOptNegated);
    // The prefix of the asked name only chooses the answer for an option
    // that is not configured.
    EXPECT_FALSE(config_test(inst, "nocompress"));
    EXPECT_FALSE(config_test(inst, "compress"));
    ASSERT_NE(find("strictlocks"), nullptr);
    EXPECT_EQ(find("strictlocks")->flags, kVcOptNegated | kVcOptEnforced);
    EXPECT_STREQ(config_get(inst, "logname", "d"), "Somebody");
}

TEST_F(VcConfig, BadLinesStopTheFileAndKeepTheLineNumber)
{
    // The lines fail for a leading digit, the blank left once ENFORCE is removed, a leading blank
    // and a missing name. Line numbers start at 1.
    struct {
        const char *content;
        int line;
    } cases[] = {
        {"a=1\n2bad\nb=2\n", 2},
        {"ENFORCE NOwriteprotect\n", 1},
        {"a=1\n b=2\n", 2},
        {"a=1\n=x\n", 2},
    };
    for (const auto &c : cases) {
        // A new instance for each case keeps a setting or line number of one case from satisfying
        // the next.
        vc_instance fresh;
        int status = config_read_file(fresh, file(c.content).c_str(), 0);
        EXPECT_EQ(status, kVcBadConfigOptionLine) << c.content;
        EXPECT_EQ(fresh.system_error, c.line) << c.content;
        // In the first and last case b=2 follows the bad line, so finding it would mean that
        // reading went on.
        EXPECT_STREQ(config_get(fresh, "b", "none"), "none") << c.content;
    }
    // The same text behind a "#" is a comment, and b on the third line is now reached.
    EXPECT_EQ(read("a=1\n#2bad\nb=2\n"), 0);
    EXPECT_STREQ(config_get(inst, "b", "none"), "2");
}

TEST_F(VcConfig, LongLinesAreReadWhole)
{
    for (std::size_t length : {128, 600, 5000}) {
        // "rcspath=" takes 8 characters, "/" one and "/%f" three, hence the 12: for 128 the value
        // has 116 letters v and the whole line is 128 long.
        std::string value = "/" + std::string(length - 12, 'v') + "/%f";
        std::string line = "rcspath=" + value;
        ASSERT_EQ(line.size(), length);
        EXPECT_EQ(read(line + "\nb=1\n"), 0) << length;
        EXPECT_EQ(std::string(config_get(inst, "rcspath", "")), value) << length;
        // Shows that the line after the long one is still read as a line of its own.
        EXPECT_STREQ(config_get(inst, "b", ""), "1") << length;
    }
    EXPECT_EQ(read("last=" + std::string(300, 'z')), 0) << "no line feed at the end";
    EXPECT_EQ(std::string(config_get(inst, "last", "")), std::string(300, 'z'));
}

TEST_F(VcConfig, EnforcedSystemOptionWins)
{
    // The default writeprotect is a system option but not enforced, so this file can still replace
    // it.
    ASSERT_EQ(read("enforcenowriteprotect\nenforcercspath=/sys/%f\n", kVcOptSystem), 0);
    // Reading gives 0 although both lines are refused; only the direct config_set below reports
    // kVcConfigEnforced.
    ASSERT_EQ(read("writeprotect\nrcspath=/local/%f\n"), 0);
    EXPECT_FALSE(config_test(inst, "writeprotect"));
    EXPECT_EQ(find("writeprotect")->flags, kVcOptNegated | kVcOptEnforced | kVcOptSystem);
    EXPECT_EQ(config_set(inst, "rcspath", "/env/%f", 0), kVcConfigEnforced);
    EXPECT_STREQ(config_get(inst, "rcspath", ""), "/sys/%f");
}

TEST_F(VcConfig, LaterLinesReplaceValuesAndFlags)
{
    // The steps are negated without a value, then flags 0 with "1", then flags 0 again with "1"
    // kept, because a bare name brings no value.
    ASSERT_EQ(read("nofoo\nfoo=1\nfoo\n"), 0);
    ASSERT_NE(find("foo"), nullptr);
    EXPECT_EQ(find("foo")->flags, 0u);
    EXPECT_EQ(find("foo")->value, "1");
    EXPECT_TRUE(config_test(inst, "foo"));
    // An empty value does replace "1", and config_get then treats the option as having none.
    EXPECT_EQ(config_set(inst, "foo", "", 0), 0);
    EXPECT_STREQ(config_get(inst, "foo", "dflt"), "dflt");
}

TEST_F(VcConfig, WorkToArchForms)
{
    // The first line carries its root in the name, the second in the value. The third names the
    // first root in another case, so it replaces that entry in place.
    ASSERT_EQ(read("worktoarch /work/a = /arch/a/%d/%f\n"
                   "worktoarch=/Work/B=/arch/b/%f\n"
                   "WORKTOARCH /Work/A = /arch/a2/%f\n"),
              0);
    // The roots keep their case; a root is one entry whatever its case.
    ASSERT_EQ(inst.mappings.size(), 2u);
    // The root added last stands first; the replaced entry keeps its second place and takes the
    // new spelling.
    EXPECT_EQ(inst.mappings[0].key, "/Work/B");
    EXPECT_EQ(inst.mappings[0].pattern, "/arch/b/%f");
    EXPECT_EQ(inst.mappings[1].key, "/Work/A");
    EXPECT_EQ(inst.mappings[1].pattern, "/arch/a2/%f");
    // Without an "=" no root can be told from a pattern, and a null value is handled as an empty
    // one.
    EXPECT_EQ(config_set(inst, "worktoarch", "nothing", 0), kVcBadConfigOptionLine);
    EXPECT_EQ(config_set(inst, "worktoarch", nullptr, 0), kVcBadConfigOptionLine);
}

// A file found in the current directory may not point the library out of
// it: such settings are passed over with a warning, the rest applies, and
// the same lines from a named file are obeyed.
TEST_F(VcConfig, FoundFileStaysInTheCurrentDirectory)
{
    const std::string lines = "rcspath = /etc/%f\n"
                              "EnforceRcsWork = ../up\n"
                              "worktoarch = src=%v:/arch/%f\n"
                              "diffpath = ./evil.sh\n"
                              "logname = joe\n";
    std::string found = file(lines);
    // Sends the library's warnings to a capture, so that their exact wording can be compared.
    rcs_testing::captured_stream capture(vc_set_report_stream);
    ASSERT_EQ(config_read_file(inst, found.c_str(), 0, true), kVcSuccess);
    std::string err = capture.take();
    EXPECT_EQ(config_get(inst, "rcspath", "default"), std::string("default"));
    EXPECT_EQ(config_get(inst, "rcswork", "default"), std::string("default"));
    EXPECT_EQ(config_get(inst, "diffpath", "default"), std::string("default"));
    // The refusal comes before config_set, so not even a mapping entry is left behind.
    EXPECT_TRUE(inst.mappings.empty());
    EXPECT_EQ(config_get(inst, "logname", "default"), std::string("joe"));
    // Only rcspath and rcswork have variables of their own.
    const std::string how = "; to allow it, put the setting in the system file";
    struct {
        const char *setting, *why, *env;
    } warned[] = {
        {"rcspath", "it leads out of the current directory", " or the environment"},
        {"rcswork", "it leads out of the current directory", " or the environment"},
        {"worktoarch", "it leads out of the current directory", ""},
        {"diffpath", "it names a program to run", ""},
    };
    for (const auto &w : warned)
        EXPECT_NE(err.find(std::string("setting \"") + w.setting + "\" in configuration file \"" + found +
                           "\" ignored: " + w.why + how + w.env + "\n"),
                  std::string::npos)
            << w.setting << "\n"
            << err;

    // The refused settings left nothing in the store, so the values found now come from this
    // second reading.
    ASSERT_EQ(read(lines), kVcSuccess);
    EXPECT_EQ(config_get(inst, "rcspath", "default"), std::string("/etc/%f"));
    EXPECT_EQ(config_get(inst, "rcswork", "default"), std::string("../up"));
    EXPECT_EQ(inst.mappings.size(), 1u);
}

TEST_F(VcConfig, MissingFile)
{
    EXPECT_EQ(config_read_file(inst, "/nonexistent/dir/rcs.rc", 0), kVcCannotOpenConfig);
    // The errno of the failed opening is kept in the field that holds a line number for a bad
    // line.
    EXPECT_EQ(inst.system_error, ENOENT);
}

TEST(VcConfigSystemFile, RootDirIsPutInFront)
{
    const char *old = std::getenv("ROOTDIR");
    // Copied because setenv may invalidate the text getenv returned; old itself is afterwards only
    // tested for null.
    std::string saved = old ? old : "";
    struct {
        const char *rootdir;
        const char *expected;
    } cases[] = {
        {nullptr, "/etc/rcs.rc"}, {"", "/etc/rcs.rc"},  {"/r", "/r/etc/rcs.rc"},
        {"/r/", "/r/etc/rcs.rc"}, {"/", "/etc/rcs.rc"},
    };
    // "/r/" loses one separator and so gives the same path as "/r", and "/" becomes empty like an
    // unset variable.
    for (const auto &c : cases) {
        if (c.rootdir)
            setenv("ROOTDIR", c.rootdir, 1);
        else
            unsetenv("ROOTDIR");
        EXPECT_EQ(config_system_file(), c.expected);
    }
    // Puts the environment back, with unset kept distinct from empty, for the tests that run later
    // in this process.
    if (old)
        setenv("ROOTDIR", saved.c_str(), 1);
    else
        unsetenv("ROOTDIR");
}

} // namespace
