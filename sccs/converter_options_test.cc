// The option tables of both converters, read through the one front end:
// argument vectors and configured options against the settings they give.
#include "common/diag.h"
#include "pvcs/pvcs_driver.h"
#include "sccs/sccs_driver.h"
#include "testing/captured_stream.h"
#include "testing/scoped_env.h"
#include "testing/scratch_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each case goes through read_options, which calls the real option reader of tolmach or birrow and
// flattens the outcome into one string, so a whole result is checked with a single comparison. The
// fixture supplies a scratch directory with files for -Y and -F to name. Those names are relative,
// so the tests change into that directory before reading options. Accepted options are compared in
// this process, while refused ones end the program and therefore run in a child process.
enum class program { kTolmach, kBirrow };

// The settings a program's options gave, as "name value" words, and the
// input list after a bar.
std::string read_options(program which, std::vector<std::string> args)
{
    const char *name = which == program::kTolmach ? "tolmach" : "birrow";
    args.insert(args.begin(), name);
    std::vector<char *> argv;
    // The pointers lead into the strings of args, so args must not grow or shrink from here on.
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    diag_set_program(name);
    diag_set_quiet(false);
    // The closing null is not counted, so argv[argc] is null as for main.
    int argc = int(argv.size()) - 1;
    std::string shown;
    std::vector<std::string> inputs;
    if (which == program::kTolmach) {
        sccs_settings s;
        inputs = tolmach_options(s, argc, argv.data());
        // Words appear in a fixed order and only for settings that differ from the plain run;
        // read_only is the inverted one, shown as "writable" when it is off.
        shown = std::string(s.verbose ? "verbose " : "") + (s.strict_locks ? "strict " : "") +
            (s.rcscompat ? "rcscompat " : "") + (s.read_only ? "" : "writable ");
    } else {
        pvcs_settings s;
        inputs = birrow_options(s, argc, argv.data());
        // Birrow's verbosity is read from the global quiet flag, not from its settings, so this
        // must run before the flag is reset below.
        shown = std::string(diag_quiet() ? "" : "verbose ") + s.diff_options + " " +
            (s.diffpath ? "R=" + *s.diffpath + " " : "") + (s.rcscompat ? "rcscompat " : "");
    }
    diag_set_quiet(false);
    shown += "|";
    for (const std::string &input : inputs)
        shown += " " + input;
    return shown;
}

struct options_case {
    program which;
    const char *local_rc; // the local rcs.rc, null for none
    std::vector<std::string> args;
    const char *settings;
};

class ConverterOptionsTest : public ::testing::Test {
protected:
    ConverterOptionsTest()
    {
        dir_.write("named.rc", "tolmach = -v -Flist\nbirrow = -h -Rnameddiff -Flist\nnowriteprotect\n");
        dir_.write("list", "listed\n");
    }
    rcs_testing::scratch_dir dir_;
};

TEST_F(ConverterOptionsTest, ArgumentsAndConfiguredOptionsGiveTheSettings)
{
    // A lone "-" ends the options and stays an input, while "--" ends them and is dropped:
    // {"-Flist", "-", "-v"} gives "listed - -v". With -O first, the local rcs.rc has no effect, so
    // "tolmach = -v" and strictlocks leave nothing before the bar. A bare -R clears an earlier
    // diff path, even one set by named.rc, whose -h still holds.
    const options_case cases[] = {
        {program::kTolmach, nullptr, {"s.a"}, "| s.a"},
        {program::kTolmach, nullptr, {"-v", "--", "-O"}, "verbose | -O"},
        {program::kTolmach, nullptr, {"-Flist", "-", "-v"}, "| listed - -v"},
        {program::kTolmach,
         "strictlocks\nrcscompat\nnowriteprotect\n",
         {"s.a"},
         "strict rcscompat writable | s.a"},
        {program::kTolmach, "tolmach = -v\nstrictlocks\n", {"s.a"}, "verbose strict | s.a"},
        {program::kTolmach, "tolmach = -v\nstrictlocks\n", {"-O", "s.a"}, "| s.a"},
        {program::kTolmach, "tolmach = -v\n", {"-Ynamed.rc", "s.a"}, "verbose writable | listed s.a"},
        {program::kTolmach, nullptr, {"-OYnamed.rc", "s.a"}, "| s.a"},
        {program::kBirrow, nullptr, {"a"}, "-nH | a"},
        {program::kBirrow, nullptr, {"-vh", "-Rmydiff", "a"}, "verbose -nh R=mydiff | a"},
        {program::kBirrow, nullptr, {"-Rmydiff", "-R", "a"}, "-nH | a"},
        {program::kBirrow, "rcscompat\nbirrow = -v -Rtreediff\n", {"a"}, "verbose -nH rcscompat | a"},
        {program::kBirrow, nullptr, {"-Ynamed.rc", "a"}, "-nh R=nameddiff | listed a"},
        {program::kBirrow, nullptr, {"-Ynamed.rc", "-R", "-v", "a"}, "verbose -nh | listed a"},
    };
    for (const options_case &c : cases) {
        std::string shown;
        {
            // The block restores the working directory and the diagnostic stream before the result
            // is checked.
            rcs_testing::scoped_cwd cwd(dir_.path());
            if (c.local_rc)
                dir_.write("rcs.rc", c.local_rc);
            rcs_testing::captured_stream quiet(diag_set_stream);
            shown = read_options(c.which, c.args);
            // Removed after every case, or a later case with a null local_rc would still read it;
            // when none was written the call just fails, which does no harm.
            unlink((dir_ / "rcs.rc").c_str());
        }
        EXPECT_EQ(shown, c.settings) << (c.which == program::kTolmach ? "tolmach " : "birrow ") << c.args[0];
    }
}

// Each program refuses in its own words, a configured option with the file
// that gave it.
TEST_F(ConverterOptionsTest, RefusedOptionsEndTheRunWithTheUsage)
{
    dir_.write("bad.rc", "tolmach = -x\nbirrow = -x\n");
    // For "-vx" tolmach reports only the letter it refused, "-x", and birrow the whole word. The
    // patterns are regular expressions, hence the escaped brackets.
    const struct {
        program which;
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {program::kTolmach, {"-vx", "s.a"}, "^tolmach: Unknown option \"-x\"\nUsage: tolmach \\[-v\\]"},
        {program::kBirrow, {"-vx", "a"}, "^birrow: unknown option \"-vx\"\nUsage: birrow \\[-v\\]"},
        {program::kTolmach, {"--long"}, "^tolmach: Unknown option \"--long\"\n"},
        {program::kBirrow, {"-h", "-F"}, "^birrow: No filename present for -F option.\nUsage: birrow"},
        {program::kTolmach, {"-Ybad.rc", "s.a"}, "^tolmach: Unknown option \"-x\" in bad.rc\n"},
        {program::kBirrow, {"-Ybad.rc", "a"}, "^birrow: unknown option \"-x\" in bad.rc\n"},
    };
    rcs_testing::scoped_cwd cwd(dir_.path());
    // The exit happens in the child, so the loop goes on; the child inherits the working
    // directory, where it finds bad.rc, and its standard error is matched against the pattern.
    for (const auto &c : cases)
        EXPECT_EXIT(read_options(c.which, c.args), testing::ExitedWithCode(1), c.said) << c.args[0];
}

} // namespace
