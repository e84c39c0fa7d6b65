// The tolmach program from the command line: options, input names and the
// SCCS directory fallback, existing archives, protection of new archives,
// write failures, interrupts, and bad input of every kind.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <sys/stat.h>
#include <thread>

#include "sccs/test_tools.h"

namespace {

using tt::sccs_text;

const char USAGE[] = "Usage: tolmach [-v] [-Ffile] [-O] [-Yconfigfile] file ...\n";

// A small history with two revisions.
const std::string GOOD = sccs_text(
    "^Ah0\n^As\n^Ad D 1.2 93/01/02 00:00:00 joe 2 1\n^Ac two\n^Ae\n"
    "^As\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac one\n^Ae\n"
    "^Au\n^AU\n^At\n^AT\n^AI 1\na\n^AD 2\nb\n^AE 2\n^AE 1\n^AI 2\nc\n^AE 2\n");

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(TolmachCli, GroupedFlagsConvertVerboselyWithoutLocalConfiguration)
{
    tt::scratch_dir dir;
    tt::write_file(dir / "s.a.c", GOOD);
    tt::write_file(dir / "rcs.rc", "tolmach = -x\n");   // would be an unknown option
    tt::run_result r = tt::run_tolmach(dir.path, "-vO s.a.c");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Creating directory \"./rcs\"\ninput file is s.a.c\noutput file is ./rcs/a.c\n"
                     "SCCS revision numbers preserved in RCS file\n");
    EXPECT_TRUE(exists(dir / "rcs/a.c"));
}

TEST(TolmachCli, DefaultOptionsFromTheConfiguration)
{
    tt::scratch_dir dir;
    tt::write_file(dir / "s.a.c", GOOD);
    tt::write_file(dir / "rcs.rc", "tolmach = -v\n");
    tt::run_result r = tt::run_tolmach(dir.path, "s.a.c");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("input file is s.a.c\n"), std::string::npos) << r.err;
}

TEST(TolmachCli, UsageErrors)
{
    struct {
        const char *args;
        std::string err;
    } cases[] = {
        {"-F", std::string("No filename present for -F option.\n") + USAGE},
        {"-vF", std::string("No filename present for -F option.\n") + USAGE},
        {"-x s.a.c", std::string("tolmach: Unknown option \"-x\"\n") + USAGE},
        {"-vq", std::string("tolmach: Unknown option \"-q\"\n") + USAGE},
        {"", std::string("tolmach: No input file.\n") + USAGE},
        {"-Fmissing", std::string("tolmach warning: File does not exist; ignoring input file missing\n"
                                  "tolmach: No input file.\n") + USAGE},
    };
    for (const auto &c : cases) {
        tt::scratch_dir dir;
        tt::write_file(dir / "s.a.c", GOOD);
        tt::run_result r = tt::run_tolmach(dir.path, c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_FALSE(exists(dir / "rcs")) << c.args;
    }
}

TEST(TolmachCli, NamesAfterDoubleDashAndLoneDash)
{
    tt::scratch_dir dir;
    tt::write_file(dir / "-s.a", GOOD);
    tt::run_result r = tt::run_tolmach(dir.path, "-- -s.a");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(dir / "rcs/-s.a"));
    tt::write_file(dir / "-", GOOD);
    r = tt::run_tolmach(dir.path, "-v -");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(dir / "rcs/-"));
}

TEST(TolmachCli, NamesKeepTheirCaseAndListFilesToo)
{
    tt::scratch_dir dir;
    ASSERT_EQ(tt::run(dir.path, "mkdir SCCS").status, 0);
    tt::write_file(dir / "SCCS/s.Makefile", GOOD);
    tt::write_file(dir / "s.foo.c", GOOD);
    tt::write_file(dir / "s.Foo.c", GOOD);
    tt::write_file(dir / "S.BAR.C", GOOD);
    tt::write_file(dir / "s.Electron.c", GOOD);
    tt::write_file(dir / "list", "\r\n   s.Electron.c  \r\n\n\x1a\n");
    tt::run_result r = tt::run_tolmach(dir.path, "-Flist SCCS/s.Makefile s.foo.c s.Foo.c S.BAR.C");
    EXPECT_EQ(r.status, 0) << r.err;
    // Only "s." is the prefix of an SCCS file name, written as SCCS
    // writes it; S.BAR.C is converted under its own name.
    for (const char *archive : {"rcs/Makefile", "rcs/foo.c", "rcs/Foo.c", "rcs/S.BAR.C", "rcs/Electron.c"})
        EXPECT_TRUE(exists(dir / archive)) << archive;
    EXPECT_FALSE(exists(dir / "rcs/makefile"));
    EXPECT_FALSE(exists(dir / "sccs"));
}

TEST(TolmachCli, ArchivesWhereGnuRcsLooks)
{
    tt::scratch_dir dir;
    ASSERT_EQ(tt::run(dir.path, "mkdir SCCS").status, 0);
    tt::write_file(dir / "SCCS/s.Makefile", GOOD);
    tt::write_file(dir / "SCCS/s.Main.c", GOOD);
    tt::write_file(dir / "rcs.rc", "rcspath = %d/RCS/%f,v\nrcscompat\n");
    tt::run_result r = tt::run_tolmach(dir.path, "SCCS/s.Makefile s.Main.c");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Creating directory \"./RCS\"\n");
    EXPECT_FALSE(exists(dir / "rcs"));
    // The standard tools read them in place.
    for (const char *work : {"Makefile", "Main.c"}) {
        EXPECT_TRUE(exists(dir / ("RCS/" + std::string(work) + ",v"))) << work;
        tt::run_result co = tt::run(dir.path, std::string("co -q -p ") + work);
        EXPECT_EQ(co.status, 0) << work << ": " << co.err;
        EXPECT_EQ(co.out, "a\nc\n") << work;
        co = tt::run(dir.path, std::string("co -q -p1.1 ") + work);
        EXPECT_EQ(co.out, "a\nb\n") << work;
    }
}

TEST(TolmachCli, LongListLineIsOneName)
{
    tt::scratch_dir dir;
    tt::write_file(dir / "s.notes", GOOD);
    tt::write_file(dir / "s.a.c", GOOD);
    std::string long_name = std::string(77, 'x') + "s.notes";
    tt::write_file(dir / "list", long_name + "\ns.a.c\n");
    tt::run_result r = tt::run_tolmach(dir.path, "-Flist");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tolmach: unable to open input file " + long_name + ": No such file or directory\n"),
              std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir / "rcs/notes"));
    EXPECT_TRUE(exists(dir / "rcs/a.c"));
}

TEST(TolmachCli, HistoryInReadOnlyDirectory)
{
    tt::scratch_dir dir;
    ASSERT_EQ(tt::run(dir.path, "mkdir hist work").status, 0);
    tt::write_file(dir / "hist/s.a", GOOD);
    tt::write_file(dir / "hist/s.b", GOOD);
    // Read-only by its mode, or for the superuser by the immutable flag.
    struct unlock {
        std::string path;
        ~unlock() { tt::run(path, "chattr -i hist 2>/dev/null; chmod 755 hist"); }
    } undo{dir.path};
    std::string lock = geteuid() == 0 ? "chattr +i hist" : "chmod 555 hist";
    if (tt::run(dir.path, lock).status != 0 || access((dir / "hist").c_str(), W_OK) == 0)
        GTEST_SKIP() << "no way to make a directory unwritable here";
    // The archives go to ./rcs: nothing is wrong.
    tt::run_result r = tt::run_tolmach(dir / "work", "-O ../hist/s.a ../hist/s.b");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(dir / "work/rcs/a"));
    EXPECT_TRUE(exists(dir / "work/rcs/b"));
    // A directory that is missing is still named so.
    r = tt::run_tolmach(dir / "work", "-O ../none/s.a");
    EXPECT_EQ(r.err, "tolmach: directory ../none does not exist\n");
}

TEST(TolmachCli, LongWorkingNameFailsOnlyItsFile)
{
    tt::scratch_dir dir;
    std::string long_name = "s." + std::string(72, 'w');
    tt::write_file(dir / long_name, GOOD);
    tt::write_file(dir / "s.a", GOOD);
    tt::write_file(dir / "s.b", GOOD);
    tt::run_result r = tt::run_tolmach(dir.path, "s.a " + long_name + " s.b");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Creating directory \"./rcs\"\n"
                     "tolmach: Path to RCS directory too long: File name too long\n"
                     "tolmach: unable to open output file " + long_name.substr(2) + ": File name too long\n");
    EXPECT_TRUE(exists(dir / "rcs/a"));
    EXPECT_TRUE(exists(dir / "rcs/b"));
}

TEST(TolmachCli, SccsDirectoryFallback)
{
    tt::scratch_dir dir;
    ASSERT_EQ(tt::run(dir.path, "mkdir -p SCCS src/SCCS src/sccs").status, 0);
    tt::write_file(dir / "SCCS/s.a", GOOD);
    tt::write_file(dir / "src/SCCS/s.b", GOOD);
    tt::write_file(dir / "src/sccs/SCCS/s.c", GOOD);
    tt::run_result r = tt::run_tolmach(dir.path, "-v s.a src/s.b src/sccs/s.c nodir/s.d s.e");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("input file is SCCS/s.a\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("input file is src/SCCS/s.b\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolmach: unable to open input file src/sccs/s.c: No such file or directory\n"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolmach: directory nodir does not exist\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolmach: unable to open input file s.e: No such file or directory\n"),
              std::string::npos) << r.err;
    EXPECT_TRUE(exists(dir / "rcs/a"));
    EXPECT_TRUE(exists(dir / "rcs/b"));
}

TEST(TolmachCli, SecondConversionFindsTheArchiveAndProtectionIsSet)
{
    tt::scratch_dir dir;
    tt::write_file(dir / "s.a.c", GOOD);
    ASSERT_EQ(tt::run_tolmach(dir.path, "s.a.c").status, 0);
    struct stat st;
    ASSERT_EQ(stat((dir / "rcs/a.c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    tt::run_result r = tt::run_tolmach(dir.path, "s.a.c");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tolmach: file a.c exists already\n");
}

TEST(TolmachCli, NoDirectoryCanTakeTheArchive)
{
    tt::scratch_dir dir;
    tt::write_file(dir / "s.a.c", GOOD);
    tt::write_file(dir / "file", "");
    tt::run_result r = tt::run(dir.path, "env RCSPATH=file/sub/%f ROOTDIR=" + dir.path + " " TOLMACH_PATH " -O s.a.c");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tolmach: unable to open output file a.c"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir / "rcs"));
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
        {"body cut short", "^AI 2\nc\n^AE 2\n", "^AI 2\nc\n"},
        {"block closed never opened", "^AI 2\nc\n", "^AE 3\n^AI 2\nc\n"},
        {"bad SID", "D 1.2 ", "D 1.2.0 "},
        {"no trunk revision", "^Ad D 1.2 93/01/02 00:00:00 joe 2 1\n^Ac two\n^Ae\n^As\n^Ad D 1.1 ",
         "^Ad D 1.2 93/01/02 00:00:00 joe 2 1\n^Ac two\n^Ae\n^As\n^Ad D 1.1.1.1 "},
    };
    for (const auto &c : cases) {
        tt::scratch_dir dir;
        std::string text = GOOD, from = sccs_text(c.from);
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << c.label;
        text.replace(at, from.size(), sccs_text(c.to));
        tt::write_file(dir / "s.bad", text);
        tt::write_file(dir / "s.a.c", GOOD);
        tt::write_file(dir / "s.ref", GOOD);
        tt::run_result r = tt::run_tolmach(dir.path, "-v s.a.c s.bad s.ref");
        EXPECT_EQ(r.status, 1) << c.label;
        EXPECT_NE(r.err.find("output file is ./rcs/bad\n"), std::string::npos) << c.label << ": " << r.err;
        EXPECT_FALSE(exists(dir / "rcs/bad")) << c.label;
        EXPECT_TRUE(exists(dir / "rcs/a.c")) << c.label;
        EXPECT_TRUE(exists(dir / "rcs/ref")) << c.label;
        tt::write_file(dir / "s.bad", GOOD);
        r = tt::run_tolmach(dir.path, "s.bad");
        EXPECT_EQ(r.status, 0) << c.label << ": " << r.err;
        EXPECT_EQ(tt::read_file(dir / "rcs/bad"), tt::read_file(dir / "rcs/ref")) << c.label;
    }
}

TEST(TolmachCli, WriteFailureIsAnErrorNamingTheOutput)
{
    tt::scratch_dir dir;
    std::string big = "^As\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ae\n^At\n^AT\n^AI 1\n";
    for (int i = 0; i < 2000; ++i)
        big += "line " + std::to_string(i) + "\n";
    tt::write_file(dir / "s.big", sccs_text(big + "^AE 1\n"));
    ASSERT_EQ(tt::run(dir.path, "mkdir rcs").status, 0);
    // Files may grow to 4 KB only; the signal is ignored, so writes fail.
    tt::run_result r = tt::run(dir.path, "trap '' XFSZ; ulimit -f 4; env ROOTDIR=" + dir.path +
                                             " " TOLMACH_PATH " -O s.big");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tolmach: write error on output file ./rcs/big: File too large\n");
    EXPECT_FALSE(exists(dir / "rcs/big"));
}

TEST(TolmachCli, InterruptRemovesThePartlyWrittenArchive)
{
    tt::scratch_dir dir;
    // Many revisions over a long body: the conversion takes a while.
    std::string table, body = "^AI 1\n";
    const int revisions = 1500;
    for (int s = revisions; s >= 1; --s)
        table += "^As\n^Ad D 1." + std::to_string(s) + " 93/01/01 00:00:00 joe " + std::to_string(s) + " " +
                 std::to_string(s - 1) + "\n^Ae\n";
    for (int s = 2; s <= revisions; ++s)
        body += "^AI " + std::to_string(s) + "\nline " + std::to_string(s) + "\n^AE " + std::to_string(s) + "\n";
    for (int i = 0; i < 3000; ++i)
        body += "base " + std::to_string(i) + "\n";
    tt::write_file(dir / "s.slow", sccs_text(table + "^Au\n^AU\n^At\n^AT\n" + body + "^AE 1\n"));
    std::string pidfile = dir / "pid";
    std::thread killer([&] {
        std::string pid;
        for (int i = 0; i < 4000 && (pid.empty() || !exists(dir / "rcs/slow")); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pid = tt::read_file(pidfile);
        }
        if (!pid.empty())
            kill(std::stoi(pid), SIGTERM);
    });
    tt::run_result r = tt::run(dir.path, "env ROOTDIR=" + dir.path + " " TOLMACH_PATH " -O s.slow & echo $! >pid; wait $!");
    killer.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\nRCS: cleaning up\n\n"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir / "rcs/slow"));
}

// Bad input of every kind: each file draws a message, the run goes on with
// the next one, and the program neither crashes nor hangs.
TEST(TolmachCli, BadInputNeverStopsTheRun)
{
    tt::scratch_dir dir;
    std::vector<std::string> names;
    auto add = [&](const std::string &text) {
        std::string name = "s.bad" + std::to_string(names.size());
        tt::write_file(dir / name, text);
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
    for (std::size_t cut = 0; cut < GOOD.size(); cut += 3)
        add(GOOD.substr(0, cut));
    // Mangled control lines and absurd numbers.
    const char *mangles[][2] = {
        {"^AI 1\n", "^AI 99999999999999999999\n"}, {"^AE 2\n", "^AE x\n"}, {"^AD 2\n", "^AD\n"},
        {"joe 2 1", "joe 65535 1"}, {"joe 2 1", "joe 2 2"}, {"joe 1 0", "joe 4294967297 0"},
        {"^AE 1\n", ""}, {"^AI 1\n", "^AE 1\n"}, {"^AT\n", "^AT\n^AE 1\n"}, {"1.2 ", "1.2.3 "},
        {"^AI 2\nc\n", "^AI 2\nc\n^AE 1\n^AE 1\n"}, {"^AD 2\n", "^AX 2\n"},
    };
    for (const auto &m : mangles) {
        std::string text = GOOD;
        std::string from = sccs_text(m[0]);
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << m[0];
        text.replace(at, from.size(), sccs_text(m[1]));
        add(text);
    }
    tt::write_file(dir / "s.good", GOOD);
    std::string args = "-O";
    for (const std::string &n : names)
        args += " " + n;
    // A named pipe nobody writes to and a directory are no histories.
    ASSERT_EQ(mkfifo((dir / "s.pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir / "s.dir").c_str(), 0700), 0);
    args += " s.pipe s.dir";
    tt::run_result r = tt::run(dir.path, "env ROOTDIR=" + dir.path + " timeout 60 " TOLMACH_PATH " " + args +
                                             " s.good");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(exists(dir / "rcs/good"));
    EXPECT_EQ(tt::read_file(dir / "rcs/good").find("head     1.2;\n"), 0u);
    EXPECT_NE(r.err.find("tolmach: unable to open input file s.pipe: Invalid argument\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolmach: unable to open input file s.dir: Is a directory\n"), std::string::npos) << r.err;
    // Each bad file is named in a message, or (a cut that happens to
    // leave a whole history) converted completely.
    for (const std::string &n : names) {
        std::string base = n.substr(2);
        bool named = r.err.find(" " + n) != std::string::npos || r.err.find("rcs/" + base + "\n") != std::string::npos ||
                     r.err.find("rcs/" + base + ":") != std::string::npos;
        std::string archive = tt::read_file(dir / ("rcs/" + base));
        bool whole = archive.rfind("head     ", 0) == 0 && archive.size() > 2 &&
                     archive.compare(archive.size() - 2, 2, "@\n") == 0;
        EXPECT_TRUE(named || whole) << n;
    }
    // Only archives (and their directory) were written.
    tt::run_result ls = tt::run(dir.path, "ls -A | grep -v '^s\\.' | grep -v -x rcs | grep -v '^[.]run' || true");
    EXPECT_EQ(ls.out, "");
}

} // namespace
