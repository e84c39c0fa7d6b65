// The tolmach program from the command line: options, input names and the
// SCCS directory fallback, existing archives, protection of new archives,
// write failures, interrupts, and bad input of every kind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "rcs_version.h"
#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/needs_tool.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

const char kUsage[] = "Usage: tolmach [-v] [-Ffile] [-O] [-Yconfigfile] file ...\n";

// A small history with two revisions.
const std::string kGood =
    with_checksum(sccs_text("^Ah0\n^As 1/0/0\n^Ad D 1.2 93/01/02 00:00:00 joe 2 1\n^Ac two\n^Ae\n"
                            "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac one\n^Ae\n"
                            "^Au\n^AU\n^At\n^AT\n^AI 1\na\n^AD 2\nb\n^AE 2\n^AE 1\n^AI 2\nc\n^AE 2\n"));

// Runs in dir with ROOTDIR naming dir.
run_options with_root(const scratch_dir &dir)
{
    run_options o;
    o.dir = dir.path();
    // The inherited ROOTDIR and RCSPATH are taken out before the new ROOTDIR goes in, so neither
    // can come from the caller's environment. Setting o.env here also gives
    // NoDirectoryCanTakeTheArchive a list to add its own variable to.
    o.env = environment_without({"ROOTDIR", "RCSPATH"}, {"ROOTDIR=" + dir.path()});
    return o;
}

TEST(TolmachCli, GroupedFlagsConvertVerboselyWithoutLocalConfiguration)
{
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    write_file(dir / "rcs.rc", "tolmach = -x\n"); // would be an unknown option
    run_result r = run_tolmach(dir.path(), split_words("-vO s.a.c"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Creating directory \"./rcs\"\ninput file is s.a.c\noutput file is ./rcs/a.c\n"
              "SCCS revision numbers preserved in RCS file\n");
    EXPECT_TRUE(file_exists(dir / "rcs/a.c"));
}

TEST(TolmachCli, DefaultOptionsFromTheConfiguration)
{
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    write_file(dir / "rcs.rc", "tolmach = -v\n");
    run_result r = run_tolmach(dir.path(), split_words("s.a.c"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("input file is s.a.c\n"), std::string::npos) << r.err;
}

TEST(TolmachCli, UsageErrors)
{
    struct {
        const char *args;
        std::string err;
    } cases[] = {
        {"-F", std::string("tolmach: No filename present for -F option.\n") + kUsage},
        {"-vF", std::string("tolmach: No filename present for -F option.\n") + kUsage},
        {"-x s.a.c", std::string("tolmach: Unknown option \"-x\"\n") + kUsage},
        {"-vq", std::string("tolmach: Unknown option \"-q\"\n") + kUsage},
        {"", std::string("tolmach: No input file.\n") + kUsage},
        {"-Fmissing",
         std::string("tolmach warning: File does not exist; ignoring input file missing\n"
                     "tolmach: No input file.\n") +
             kUsage},
    };
    for (const auto &c : cases) {
        scratch_dir dir;
        write_file(dir / "s.a.c", kGood);
        run_result r = run_tolmach(dir.path(), split_words(c.args));
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_FALSE(file_exists(dir / "rcs")) << c.args;
    }
}

// --help and --version answer on standard output; every option tolmach
// does not have is refused as written, before anything is converted, and
// one from a configuration file says so.
TEST(TolmachCli, OptionsAnsweredOrRefused)
{
    struct {
        const char *args;
        const char *rc; // rcs.rc, when there is one
        int status;
        std::string out; // first line of standard output
        std::string err; // first line of standard error
    } cases[] = {
        {"--help s.a.c", nullptr, 0, "Usage: tolmach [-v] [-Ffile] [-O] [-Yconfigfile] file ...", ""},
        {"-v --version", nullptr, 0, std::string("tolmach (rcsconv) ") + RCS_PACKAGE_VERSION, ""},
        {"--zzz s.a.c", nullptr, 1, "", "tolmach: Unknown option \"--zzz\""},
        {"-vOx s.a.c", nullptr, 1, "", "tolmach: Unknown option \"-x\""},
        {"s.a.c", "tolmach = -v -x\n", 1, "", "tolmach: Unknown option \"-x\" in rcs.rc"},
        {"-Ysub s.a.c", nullptr, 1, "",
         "tolmach: Could not open config. file specified with -Y: Is a directory"},
        {"-F", nullptr, 1, "", "tolmach: No filename present for -F option."},
        {"-- --help", nullptr, 1, "", "tolmach: unable to open input file --help: No such file or directory"},
    };
    for (const auto &c : cases) {
        scratch_dir dir;
        write_file(dir / "s.a.c", kGood);
        ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
        if (c.rc)
            write_file(dir / "rcs.rc", c.rc);
        run_result r = run_tolmach(dir.path(), split_words(c.args));
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(first_line(r.out), c.out) << c.args;
        EXPECT_EQ(first_line(r.err), c.err) << c.args;
        EXPECT_FALSE(file_exists(dir / "rcs/a.c")) << c.args;
    }
}

TEST(TolmachCli, NamesAfterDoubleDashAndLoneDash)
{
    scratch_dir dir;
    write_file(dir / "-s.a", kGood);
    run_result r = run_tolmach(dir.path(), split_words("-- -s.a"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(dir / "rcs/-s.a"));
    write_file(dir / "-", kGood);
    r = run_tolmach(dir.path(), split_words("-v -"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(dir / "rcs/-"));
}

TEST(TolmachCli, NamesKeepTheirCaseAndListFilesToo)
{
    scratch_dir dir;
    ASSERT_TRUE(rcs_testing::make_dirs(dir / "SCCS"));
    write_file(dir / "SCCS/s.Makefile", kGood);
    write_file(dir / "s.foo.c", kGood);
    write_file(dir / "s.Foo.c", kGood);
    write_file(dir / "S.BAR.C", kGood);
    write_file(dir / "s.Electron.c", kGood);
    write_file(dir / "list", "\r\n   s.Electron.c  \r\n\n\x1a\n");
    run_result r = run_tolmach(dir.path(), split_words("-Flist SCCS/s.Makefile s.foo.c s.Foo.c S.BAR.C"));
    EXPECT_EQ(r.status, 0) << r.err;
    // Only "s." is the prefix of an SCCS file name, written as SCCS
    // writes it; S.BAR.C is converted under its own name.
    for (const char *archive : {"rcs/Makefile", "rcs/foo.c", "rcs/Foo.c", "rcs/S.BAR.C", "rcs/Electron.c"})
        EXPECT_TRUE(file_exists(dir / archive)) << archive;
    EXPECT_FALSE(file_exists(dir / "rcs/makefile"));
    EXPECT_FALSE(file_exists(dir / "sccs"));
}

TEST(TolmachCli, ArchivesWhereGnuRcsLooks)
{
    scratch_dir dir;
    ASSERT_TRUE(rcs_testing::make_dirs(dir / "SCCS"));
    write_file(dir / "SCCS/s.Makefile", kGood);
    write_file(dir / "SCCS/s.Main.c", kGood);
    write_file(dir / "rcs.rc", "rcspath = %d/RCS/%f,v\nrcscompat\n");
    run_result r = run_tolmach(dir.path(), split_words("SCCS/s.Makefile s.Main.c"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Creating directory \"./RCS\"\n");
    EXPECT_FALSE(file_exists(dir / "rcs"));
    // The standard tools read them in place.
    for (const char *work : {"Makefile", "Main.c"}) {
        EXPECT_TRUE(file_exists(dir / ("RCS/" + std::string(work) + ",v"))) << work;
        run_result co = run_program({"co", "-q", "-p", work}, in_dir(dir.path()));
        EXPECT_EQ(co.status, 0) << work << ": " << co.err;
        EXPECT_EQ(co.out, "a\nc\n") << work;
        co = run_program({"co", "-q", "-p1.1", work}, in_dir(dir.path()));
        EXPECT_EQ(co.out, "a\nb\n") << work;
    }
}

TEST(TolmachCli, LongListLineIsOneName)
{
    scratch_dir dir;
    write_file(dir / "s.notes", kGood);
    write_file(dir / "s.a.c", kGood);
    std::string long_name = std::string(77, 'x') + "s.notes";
    write_file(dir / "list", long_name + "\ns.a.c\n");
    run_result r = run_tolmach(dir.path(), split_words("-Flist"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tolmach: unable to open input file " + long_name + ": No such file or directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(file_exists(dir / "rcs/notes"));
    EXPECT_TRUE(file_exists(dir / "rcs/a.c"));
}

TEST(TolmachCli, HistoryInReadOnlyDirectory)
{
    scratch_dir dir;
    ASSERT_TRUE(rcs_testing::make_dirs(dir / "hist") && rcs_testing::make_dirs(dir / "work"));
    write_file(dir / "hist/s.a", kGood);
    write_file(dir / "hist/s.b", kGood);
    // Read-only by its mode, or for the superuser by the immutable flag.
    struct unlock {
        std::string path;
        ~unlock()
        {
            run_program({"chattr", "-i", "hist"}, in_dir(path));
            rcs_testing::set_mode(path + "/hist", 0755);
        }
    } undo {dir.path()};
    bool locked = geteuid() == 0 ? run_program({"chattr", "+i", "hist"}, in_dir(dir.path())).status == 0
                                 : rcs_testing::set_mode(dir / "hist", 0555);
    if (!locked || access((dir / "hist").c_str(), W_OK) == 0)
        GTEST_SKIP() << "no way to make a directory unwritable here";
    // The archives go to ./rcs: nothing is wrong.
    run_result r = run_tolmach(dir / "work", split_words("-O ../hist/s.a ../hist/s.b"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(file_exists(dir / "work/rcs/a"));
    EXPECT_TRUE(file_exists(dir / "work/rcs/b"));
    // A directory that is missing is still named so.
    r = run_tolmach(dir / "work", split_words("-O ../none/s.a"));
    EXPECT_EQ(r.err, "tolmach: directory ../none does not exist\n");
}

// Only the host limits a name: a component that the archive path list
// makes longer than the host allows, or an input name with such a
// component, fails that file with the host's reason; the others convert.
TEST(TolmachCli, LongWorkingNameFailsOnlyItsFile)
{
    scratch_dir dir;
    const std::string longest(255, 'w'); // a history not named s.*
    const std::string deep = std::string(256, 'd') + "/s.c";
    write_file(dir / "rcs.rc", "rcspath = %d/RCS/%f,v\n");
    write_file(dir / longest, kGood);
    write_file(dir / "s.a", kGood);
    write_file(dir / "s.b", kGood);
    run_result r = run_tolmach(dir.path(), {"s.a", longest, deep, "s.b"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Creating directory \"./RCS\"\n"
              "tolmach: Path to RCS directory too long: File name too long\n"
              "tolmach: unable to open output file " +
                  longest + ": File name too long\n" + "tolmach: unable to open input file " + deep +
                  ": File name too long\n");
    EXPECT_TRUE(file_exists(dir / "RCS/a,v"));
    EXPECT_TRUE(file_exists(dir / "RCS/b,v"));
}

// The revisions of GOOD as the installed check-out tool reads them from
// the archive at path, in the directory in.
void expect_good_archive(const std::string &in, const std::string &path)
{
    const std::pair<const char *, const char *> revisions[] = {{"1.1", "a\nb\n"}, {"1.2", "a\nc\n"}};
    for (const auto &[rev, text] : revisions) {
        run_result co = run_program({"co", "-q", "-p", std::string("-r") + rev, path}, in_dir(in));
        EXPECT_EQ(co.status, 0) << path << ": " << co.err;
        EXPECT_EQ(co.out, text) << path << " " << rev;
    }
}

// Only the host limits a name: a working name of 89 characters in a tree
// 800 characters deep converts from the top of the tree and from inside
// it, and into an absolute archive directory of 820 characters that an rc
// line of 5000 characters names.
TEST(TolmachCli, DeepTreesAndLongNamesConvert)
{
    NEEDS_TOOLS("co");
    scratch_dir dir;
    const std::string work =
        "a_source_file_with_a_rather_long_descriptive_name_as_modern_trees_have_them_for_clarity.c";
    ASSERT_EQ(work.size(), 89u);
    const std::string tree = make_deep_dir(dir.path(), 800 - 8 - 89);
    const std::string history = tree + "/SCCS/s." + work;
    ASSERT_EQ(history.size(), 800u);
    ASSERT_EQ(mkdir((dir / tree + "/SCCS").c_str(), 0755), 0);
    write_file(dir / history, kGood);

    run_result r = run_tolmach(dir.path(), {history});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Creating directory \"./rcs\"\n");
    EXPECT_EQ(read_file(dir / ("rcs/" + work)).substr(0, 8), "head    ");

    write_file(dir / tree + "/rcs.rc", "rcspath = %d/RCS/%f,v\n");
    r = run_tolmach(dir / tree, {"SCCS/s." + work});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Creating directory \"./RCS\"\n");
    expect_good_archive(dir / tree, work);

    // The archive directory's parent exists; the directory itself is made.
    const std::string parent = make_deep_dir(dir.path(), 820 - dir.path().size() - 1 - 5);
    const std::string archives = dir / parent + "/arch";
    ASSERT_EQ(archives.size(), 820u);
    // Entries for directories that cannot be made come first.
    const std::string last = archives + "/%f,v", missing = dir / "missing/";
    std::string line = "rcspath = ";
    for (std::size_t left; (left = 5000 - line.size() - last.size()) > 0;) {
        std::size_t fixed = missing.size() + 4, piece = left - fixed <= 255 ? left - fixed : 128;
        line += missing + std::string(piece, 'm') + "/%f;";
    }
    line += last;
    ASSERT_EQ(line.size(), 5000u);
    write_file(dir / "rcs.rc", line + "\n");
    r = run_tolmach(dir.path(), {"-Yrcs.rc", history});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Creating directory \"" + archives + "\"\n");
    expect_good_archive(dir.path(), archives + "/" + work + ",v");
}

TEST(TolmachCli, SccsDirectoryFallback)
{
    scratch_dir dir;
    for (const char *sub : {"SCCS", "src/SCCS", "src/sccs"})
        ASSERT_TRUE(rcs_testing::make_dirs(dir / sub)) << sub;
    write_file(dir / "SCCS/s.a", kGood);
    write_file(dir / "src/SCCS/s.b", kGood);
    write_file(dir / "src/sccs/SCCS/s.c", kGood);
    run_result r = run_tolmach(dir.path(), split_words("-v s.a src/s.b src/sccs/s.c nodir/s.d s.e"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("input file is SCCS/s.a\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("input file is src/SCCS/s.b\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolmach: unable to open input file src/sccs/s.c: No such file or directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("tolmach: directory nodir does not exist\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolmach: unable to open input file s.e: No such file or directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(file_exists(dir / "rcs/a"));
    EXPECT_TRUE(file_exists(dir / "rcs/b"));
}

// A directory stands for the SCCS histories in it; other files in it, a
// history that cannot be read and the directories below are passed over
// without a word, and an empty directory is no error.
TEST(TolmachCli, DirectoryNamesItsHistories)
{
    scratch_dir dir;
    for (const char *sub : {"src/SCCS", "src/sub", "empty"})
        ASSERT_TRUE(rcs_testing::make_dirs(dir / sub)) << sub;
    write_file(dir / "src/s.One.c", kGood);
    write_file(dir / "src/s.two", kGood);
    write_file(dir / "src/s.notes", "plain text\n");
    write_file(dir / "src/other", kGood);
    write_file(dir / "src/SCCS/s.below", kGood);
    write_file(dir / "src/sub/s.deeper", kGood);
    write_file(dir / "src/s.shut", kGood);
    ::chmod((dir / "src/s.shut").c_str(), 0);
    bool shut_readable = ::access((dir / "src/s.shut").c_str(), R_OK) == 0; // root reads it all the same
    run_result r = run_tolmach(dir.path(), {"-v", "src", "empty/"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected =
        "Creating directory \"./rcs\"\ninput file is src/s.One.c\noutput file is ./rcs/One.c\n"
        "SCCS revision numbers preserved in RCS file\n";
    if (shut_readable)
        expected += "input file is src/s.shut\noutput file is ./rcs/shut\n"
                    "SCCS revision numbers preserved in RCS file\n";
    expected +=
        "input file is src/s.two\noutput file is ./rcs/two\nSCCS revision numbers preserved in RCS file\n";
    EXPECT_EQ(r.err, expected);
    for (const char *absent : {"rcs/notes", "rcs/other", "rcs/below", "rcs/deeper"})
        EXPECT_FALSE(file_exists(dir / absent)) << absent;

    run_result empty = run_tolmach(dir.path(), {"empty"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.err, "");
}

TEST(TolmachCli, SecondConversionFindsTheArchiveAndProtectionIsSet)
{
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    ASSERT_EQ(run_tolmach(dir.path(), split_words("s.a.c")).status, 0);
    struct stat st;
    ASSERT_EQ(stat((dir / "rcs/a.c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    run_result r = run_tolmach(dir.path(), split_words("s.a.c"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tolmach: file ./rcs/a.c exists already\n");
}

TEST(TolmachCli, NoDirectoryCanTakeTheArchive)
{
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    write_file(dir / "file", "");
    run_options o = with_root(dir);
    o.env->push_back("RCSPATH=file/sub/%f");
    run_result r = run_program({TOLMACH_PATH, "-O", "s.a.c"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tolmach: unable to open output file a.c"), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(dir / "rcs"));
}

// A history found damaged after its archive was begun leaves no archive
// behind; once mended, the next run converts it.
TEST(TolmachCli, DamagedBodyLeavesNoArchiveAndARetryConverts)
{
    struct {
        const char *label;
        const char *from, *to;
    } cases[] = {
        {"unknown control line", "^AD 2\n", "^AX 2\n"},
        {"body cut short", "^AI 2\nc\n^AE 2\n", "^AI 2\nc\n^AE"},
        {"block closed never opened", "^AI 2\nc\n", "^AE 3\n^AI 2\nc\n"},
        {"bad SID", "D 1.2 ", "D 1.2.0 "},
        {"no trunk revision", "^Ad D 1.2 93/01/02 00:00:00 joe 2 1\n^Ac two\n^Ae\n^As 1/0/0\n^Ad D 1.1 ",
         "^Ad D 1.2 93/01/02 00:00:00 joe 2 1\n^Ac two\n^Ae\n^As 1/0/0\n^Ad D 1.1.1.1 "},
    };
    for (const auto &c : cases) {
        scratch_dir dir;
        std::string text = kGood, from = sccs_text(c.from);
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << c.label;
        text.replace(at, from.size(), sccs_text(c.to));
        write_file(dir / "s.bad", text);
        write_file(dir / "s.a.c", kGood);
        write_file(dir / "s.ref", kGood);
        run_result r = run_tolmach(dir.path(), split_words("-v s.a.c s.bad s.ref"));
        EXPECT_EQ(r.status, 1) << c.label;
        EXPECT_NE(r.err.find("output file is ./rcs/bad\n"), std::string::npos) << c.label << ": " << r.err;
        EXPECT_FALSE(file_exists(dir / "rcs/bad")) << c.label;
        EXPECT_TRUE(file_exists(dir / "rcs/a.c")) << c.label;
        EXPECT_TRUE(file_exists(dir / "rcs/ref")) << c.label;
        write_file(dir / "s.bad", kGood);
        r = run_tolmach(dir.path(), split_words("s.bad"));
        EXPECT_EQ(r.status, 0) << c.label << ": " << r.err;
        EXPECT_EQ(read_file(dir / "rcs/bad"), read_file(dir / "rcs/ref")) << c.label;
    }
}

TEST(TolmachCli, WriteFailureIsAnErrorNamingTheOutput)
{
    scratch_dir dir;
    std::string big = "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ae\n^At\n^AT\n^AI 1\n";
    for (int i = 0; i < 2000; ++i)
        big += "line " + std::to_string(i) + "\n";
    write_file(dir / "s.big", sccs_text(big + "^AE 1\n"));
    ASSERT_TRUE(rcs_testing::make_dirs(dir / "rcs"));
    // Files may grow to 4 KB only; the signal is ignored, so writes fail.
    run_result r = run_program(
        {"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" -O s.big", TOLMACH_PATH}, with_root(dir));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tolmach: write error on output file ./rcs/big: File too large\n");
    EXPECT_FALSE(file_exists(dir / "rcs/big"));
}

TEST(TolmachCli, InterruptRemovesThePartlyWrittenArchive)
{
    scratch_dir dir;
    // Many branches from 1.1, each told on standard error as it is
    // numbered, after the archive was begun: more than a pipe holds, and
    // nobody reads the pipe until the interrupt has been sent, so the
    // conversion is caught half way however fast it is.
    std::string table;
    const int branches = 2000;
    for (int b = branches; b >= 1; --b)
        table += "^As 1/0/0\n^Ad D 1.1." + std::to_string(b) + ".1 93/01/01 00:00:00 joe " +
            std::to_string(b + 1) + " 1\n^Ae\n";
    table += "^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ae\n";
    write_file(dir / "s.slow", sccs_text(table + "^Au\n^AU\n^At\n^AT\n^AI 1\nline\n^AE 1\n"));
    std::thread killer([&] {
        std::string pid;
        // The archive is written under its temporary name until it is whole.
        for (int i = 0; i < 4000 && (pid.empty() || !file_exists(dir / "rcs/slow.partial")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pid = read_file(dir / "pid");
        }
        if (!pid.empty())
            kill(std::stoi(pid), SIGTERM);
        write_file(dir / "killed", "");
    });
    run_result r =
        run_program({"/bin/sh", "-c",
                     "(sh -c 'echo $$ >pid; exec \"$0\" -v -O s.slow' \"$0\"; echo $? >status) 2>&1 | "
                     "(while [ ! -e killed ]; do sleep 0.01; done; cat)",
                     TOLMACH_PATH},
                    with_root(dir));
    killer.join();
    EXPECT_EQ(read_file(dir / "status"), "1\n");
    EXPECT_NE(r.out.find("RCS: cleaning up\n"), std::string::npos) << r.out.substr(r.out.size() - 200);
    EXPECT_FALSE(file_exists(dir / "rcs/slow"));
    EXPECT_FALSE(file_exists(dir / "rcs/slow.partial"));
}

// Bad input of every kind: each file draws a message, the run goes on with
// the next one, and the program neither crashes nor hangs.
TEST(TolmachCli, BadInputNeverStopsTheRun)
{
    scratch_dir dir;
    std::vector<std::string> names;
    auto add = [&](const std::string &text) {
        std::string name = "s.bad" + std::to_string(names.size());
        write_file(dir / name, text);
        names.push_back(name);
    };
    std::mt19937 rng(3);
    for (int i = 0; i < 6; ++i) {
        std::string noise(200 + rng() % 3000, '\0');
        for (char &c : noise)
            c = static_cast<char>(rng() % 4 == 0 ? 1 : rng() % 256);
        add(noise);
    }
    // Every cut of a good history.
    for (std::size_t cut = 0; cut < kGood.size(); cut += 3)
        add(kGood.substr(0, cut));
    // Mangled control lines and absurd numbers.
    const char *mangles[][2] = {
        {"^AI 1\n", "^AI 99999999999999999999\n"},
        {"^AE 2\n", "^AE x\n"},
        {"^AD 2\n", "^AD\n"},
        {"joe 2 1", "joe 65535 1"},
        {"joe 2 1", "joe 2 2"},
        {"joe 1 0", "joe 4294967297 0"},
        {"^AE 1\n", ""},
        {"^AI 1\n", "^AE 1\n"},
        {"^AT\n", "^AT\n^AE 1\n"},
        {"1.2 ", "1.2.3 "},
        {"^AI 2\nc\n", "^AI 2\nc\n^AE 1\n^AE 1\n"},
        {"^AD 2\n", "^AX 2\n"},
    };
    for (const auto &m : mangles) {
        std::string text = kGood;
        std::string from = sccs_text(m[0]);
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << m[0];
        text.replace(at, from.size(), sccs_text(m[1]));
        add(text);
    }
    write_file(dir / "s.good", kGood);
    std::vector<std::string> args = {TOLMACH_PATH, "-O"};
    args.insert(args.end(), names.begin(), names.end());
    // A named pipe nobody writes to is no history; a directory stands for
    // the histories in it, and a pipe in it is passed over without a wait.
    ASSERT_EQ(mkfifo((dir / "s.pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "s.dir").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir / "s.dir/s.pipe").c_str(), 0600), 0);
    args.insert(args.end(), {"s.pipe", "s.dir", "s.good"});
    run_options o = with_root(dir);
    o.timeout_seconds = 60;
    run_result r = run_program(args, o);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(file_exists(dir / "rcs/good"));
    EXPECT_EQ(read_file(dir / "rcs/good").find("head     1.2;\n"), 0u);
    EXPECT_NE(r.err.find("tolmach: unable to open input file s.pipe: Invalid argument\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("s.dir"), std::string::npos) << r.err;
    // Each bad file is named in a message, or (a cut that happens to
    // leave a whole history) converted completely.
    for (const std::string &n : names) {
        std::string base = n.substr(2);
        bool named = r.err.find(" " + n) != std::string::npos ||
            r.err.find("rcs/" + base + "\n") != std::string::npos ||
            r.err.find("rcs/" + base + ":") != std::string::npos;
        std::string archive = read_file(dir / ("rcs/" + base));
        bool whole = archive.rfind("head     ", 0) == 0 && archive.size() > 2 &&
            archive.compare(archive.size() - 2, 2, "@\n") == 0;
        EXPECT_TRUE(named || whole) << n;
    }
    // Only archives (and their directory) were written.
    for (const std::string &name : list_dir(dir.path()))
        EXPECT_TRUE(name.rfind("s.", 0) == 0 || name == "rcs") << name;
}

} // namespace
