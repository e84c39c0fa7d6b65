// Runs the real vandrel program on archives made by the real tools, in a
// scratch directory, and checks its messages, exit status and the files.
#include "archive/testing/vc_fixtures.h"
#include "format/marker.h"
#include "rcs_version.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"
#include "testing/needs_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <atomic>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct vandrel_outcome {
    int status;
    std::string err;
};

class Vandrel : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEEDS_TOOLS("ci", "compress");
        mkdir((dir / "rcs").c_str(), 0755);
    }

    // Runs vandrel with args in the scratch directory (or cwd below it),
    // without the variables that move archives or temporary files unless
    // env gives them.
    vandrel_outcome vandrel(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                            const std::string &cwd = ".")
    {
        std::vector<std::string> argv = {VANDREL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        rcs_testing::run_options o;
        o.dir = dir / cwd;
        o.env = rcs_testing::environment_without({"RCSPATH", "RCSWORK", "ROOTDIR", "TMPDIR"}, env);
        rcs_testing::run_result r = rcs_testing::run_program(argv, o);
        return vandrel_outcome {r.status, r.err};
    }
    std::string put(const std::string &name, const std::string &bytes)
    {
        rcs_testing::write_file(dir / name, bytes);
        chmod((dir / name).c_str(), 0644);
        return bytes;
    }
    std::string get(const std::string &name) { return rcs_testing::read_file(dir / name); }
    // Names of the files in a directory of the scratch directory, sorted,
    // those beginning with a dot left out.
    std::vector<std::string> files_in(const std::string &sub)
    {
        std::vector<std::string> out = rcs_testing::list_dir(dir / sub);
        std::erase_if(out, [](const std::string &name) { return name[0] == '.'; });
        return out;
    }
    bool no_temp_files(const std::string &sub = "rcs")
    {
        for (const std::string &f : files_in(sub))
            if (f.rfind("fmt", 0) == 0)
                return false;
        return true;
    }

    rcs_testing::scratch_dir dir;
    // Must stay declared before old_form, which is initialised from it: members are initialised in
    // the order of their declaration.
    const std::string plain = rcs_testing::rcs_archive(rcs_testing::sample_text());
    const std::string old_form = rcs_testing::encipher(plain);
};

TEST_F(Vandrel, NoArguments)
{
    vandrel_outcome r = vandrel({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vandrel: No files provided\n");
}

// vandrel has no options but --help and --version: another argument that
// begins with "--" is refused before any name is taken up, "--" lets a
// name begin with "-", and any other argument is a name.
TEST_F(Vandrel, OptionsAnsweredOrRefused)
{
    put("rcs/a.c", old_form);
    struct {
        std::vector<std::string> args;
        int status;
        std::string out; // first line of standard output
        std::string err; // first line of standard error
    } cases[] = {
        {{"--help", "rcs/a.c"}, 0, "Usage: vandrel name ...", ""},
        {{"--version"}, 0, std::string("vandrel (rcsconv) ") + RCS_PACKAGE_VERSION, ""},
        {{"--zzz", "rcs/a.c"}, 1, "", "vandrel: unknown option \"--zzz\""},
        {{"--"}, 1, "", "vandrel: No files provided"},
        {{"--", "--help"}, 1, "", "vandrel: --help: Opening archive: Archive does not exist"},
        {{"-O"}, 1, "", "vandrel: -O: Opening archive: Archive does not exist"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), VANDREL_PATH);
        rcs_testing::run_result r = rcs_testing::run_program(argv, rcs_testing::in_dir(dir.path()));
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(rcs_testing::first_line(r.out), c.out) << c.args[0];
        EXPECT_EQ(rcs_testing::first_line(r.err), c.err) << c.args[0];
        EXPECT_EQ(get("rcs/a.c"), old_form) << c.args[0];
    }
}

// Starts vandrel in a directory that has been removed, so that asking for the current directory
// fails. That has to be arranged between fork and exec, hence the test starts the program itself
// instead of through vandrel().
TEST_F(Vandrel, BadInitWithoutACurrentDirectory)
{
    std::string gone = dir / "gone";
    std::string err_file = dir / "err";
    mkdir(gone.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) {
        int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A process may remove the directory it stands in; it then has a current directory without
        // a name. The program is started only when both steps worked.
        if (err >= 0 && chdir(gone.c_str()) == 0 && rmdir(gone.c_str()) == 0) {
            dup2(err, 2);
            execl(VANDREL_PATH, VANDREL_PATH, "a.c", static_cast<char *>(nullptr));
        }
        // Reached when the preparation or execl failed. _exit ends the child without running the
        // test program's exit handlers, and 127 cannot be mistaken for the status 1 expected
        // below.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 1);
    EXPECT_EQ(rcs_testing::read_file(err_file), "vandrel: Bad init\n");
}

TEST_F(Vandrel, ConvertsAnOldFormArchive)
{
    put("rcs/a.c", old_form);
    vandrel_outcome r = vandrel({"rcs/a.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "vandrel: Converting encrypted archive rcs/a.c\n");
    EXPECT_EQ(get("rcs/a.c"), kEncryptMarker + old_form);
    EXPECT_EQ(rcs_testing::file_mode(dir / "rcs/a.c"), 0444u);
    EXPECT_TRUE(no_temp_files());

    // Write permission on the archive itself is not needed.
    put("rcs/ro.c", old_form);
    chmod((dir / "rcs/ro.c").c_str(), 0444);
    r = vandrel({"rcs/ro.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("rcs/ro.c"), kEncryptMarker + old_form);
    EXPECT_EQ(rcs_testing::file_mode(dir / "rcs/ro.c"), 0444u);

    // A second run changes nothing.
    r = vandrel({"rcs/a.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "vandrel: rcs/a.c: Archive has new encryption format.\n");
    EXPECT_EQ(get("rcs/a.c"), kEncryptMarker + old_form);
}

TEST_F(Vandrel, ConvertsCompressedOldFormArchivesAtTheirWidth)
{
    for (int bits : {10, 12, 14, 15, 16}) {
        std::string name = "rcs/z" + std::to_string(bits);
        std::string before = put(name, rcs_testing::compress_bytes(old_form, bits));
        ASSERT_EQ(before[2], char(0x80 | bits));
        vandrel_outcome r = vandrel({name});
        EXPECT_EQ(r.status, 0) << bits << r.err;
        EXPECT_EQ(r.err, "vandrel: Converting encrypted archive " + name + "\n");
        std::string after = get(name);
        EXPECT_EQ(after.substr(0, 3), before.substr(0, 3)) << bits;
        EXPECT_EQ(rcs_testing::expand_bytes(after), kEncryptMarker + old_form) << bits;
        EXPECT_EQ(rcs_testing::file_mode(dir / name), 0444u);

        // The library sees the marker inside the streams of the widths it
        // recognises; for the others the rewrite finds it when it checks
        // the first bytes again, before it announces a conversion.
        r = vandrel({name});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "vandrel: " + name + ": Archive has new encryption format.\n");
        EXPECT_EQ(get(name), after);
    }
    EXPECT_TRUE(no_temp_files());
}

TEST_F(Vandrel, LeavesArchivesThatNeedNoConversion)
{
    const std::string marked = kEncryptMarker + old_form;
    struct {
        const char *name;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"rcs/plain.c", plain, "Archive is not encrypted."},
        {"rcs/z16.c", rcs_testing::compress_bytes(plain, 16), "Archive is not encrypted."},
        {"rcs/gz.c", rcs_testing::gzip_bytes(plain), "Archive is not encrypted."},
        {"rcs/head.c", "head;\n" + std::string(30, 'x'), "Archive is not encrypted."},
        {"rcs/marked.c", marked, "Archive has new encryption format."},
        {"rcs/zmarked.c", rcs_testing::compress_bytes(marked, 14), "Archive has new encryption format."},
        {"rcs/gzmarked.c", rcs_testing::gzip_bytes(marked), "Archive has new encryption format."},
    };
    for (const auto &c : cases) {
        put(c.name, c.bytes);
        vandrel_outcome r = vandrel({c.name});
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, std::string("vandrel: ") + c.name + ": " + c.message + "\n");
        EXPECT_EQ(get(c.name), c.bytes) << c.name;
        EXPECT_EQ(rcs_testing::file_mode(dir / c.name), 0644u) << c.name;
    }
}

TEST_F(Vandrel, RefusesOtherKindsOfFile)
{
    struct {
        const char *name;
        std::string bytes;
        const char *text;
    } cases[] = {
        {"rcs/pvcs.c", rcs_testing::pvcs_bytes(), "PVCS archive"},
        {"rcs/sccs.c", rcs_testing::sccs_file(rcs_testing::sample_text()), "SCCS archive"},
        {"rcs/gztext.c", rcs_testing::gzip_bytes(rcs_testing::sample_text()), "Gzipped EZQ RCS archive"},
        {"rcs/gzbad.c", std::string("\x1F\x8B\x08\x00", 4) + std::string(60, '\xFF'),
         "Gzipped EZQ RCS archive"},
    };
    for (const auto &c : cases) {
        put(c.name, c.bytes);
        vandrel_outcome r = vandrel({c.name});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, std::string("vandrel: ") + c.name + ": Opening archive: " + c.text + "\n");
        EXPECT_EQ(get(c.name), c.bytes) << c.name;
    }
    EXPECT_TRUE(no_temp_files());
}

TEST_F(Vandrel, SymbolicLinkConvertsTheFileItPointsTo)
{
    mkdir((dir / "store").c_str(), 0755);
    put("store/a.c", old_form);
    ASSERT_EQ(symlink("../store/a.c", (dir / "rcs/a.c").c_str()), 0);
    vandrel_outcome r = vandrel({"rcs/a.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "vandrel: Converting encrypted archive rcs/a.c\n");
    struct stat st;
    ASSERT_EQ(lstat((dir / "rcs/a.c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(get("store/a.c"), kEncryptMarker + old_form);
    EXPECT_EQ(rcs_testing::file_mode(dir / "store/a.c"), 0444u);
    EXPECT_TRUE(no_temp_files("store"));
}

TEST_F(Vandrel, WorkingFileNameMapsToItsArchive)
{
    put("rcs/a.c", old_form);
    vandrel_outcome r = vandrel({"a.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "vandrel: Converting encrypted archive " + dir.path() + "/rcs/a.c\n");
    EXPECT_EQ(get("rcs/a.c"), kEncryptMarker + old_form);

    r = vandrel({"b.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vandrel: b.c: Opening archive: Archive does not exist\n");
}

// Only the host limits a name: archives 888 characters deep convert, named
// as archives and as working files; a name with a component longer than
// the host allows fails alone, with the host's reason.
TEST_F(Vandrel, DeepArchivesConvert)
{
    const std::string deep = rcs_testing::make_deep_dir(dir.path(), 888 - 8) + "/";
    ASSERT_EQ(mkdir((dir / deep + "rcs").c_str(), 0755), 0);
    const std::string archive = deep + "rcs/a.c";
    ASSERT_EQ(archive.size(), 888u);
    put(archive, old_form);
    put(deep + "rcs/b.c", old_form);
    const std::string overlong = std::string(256, 'n') + ".c";
    vandrel_outcome r = vandrel({archive, overlong, deep + "b.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vandrel: Converting encrypted archive " + archive + "\n" + "vandrel: " + overlong +
                  ": Opening archive: Cannot open archive: File name too long\n" +
                  "vandrel: Converting encrypted archive " + dir.path() + "/" + deep + "rcs/b.c\n");
    EXPECT_EQ(get(archive), kEncryptMarker + old_form);
    EXPECT_EQ(get(deep + "rcs/b.c"), kEncryptMarker + old_form);
    EXPECT_TRUE(no_temp_files(deep + "rcs"));
}

TEST_F(Vandrel, ArchivePathFromTheEnvironmentAndTheLocalFile)
{
    mkdir((dir / "arch").c_str(), 0755);
    mkdir((dir / "store").c_str(), 0755);
    put("arch/a.c", old_form);
    put("store/b.c", old_form);
    vandrel_outcome r = vandrel({"a.c"}, {"RCSPATH=%v:%d/arch/%f"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("arch/a.c"), kEncryptMarker + old_form);

    put("rcs.rc", "# local settings\nrcspath = %v:%d/store/%f\n");
    r = vandrel({"b.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("store/b.c"), kEncryptMarker + old_form);
}

// A long rcspath line of the local file is read whole: only its last
// element finds the archive.
TEST_F(Vandrel, LongConfigurationLinesAreReadWhole)
{
    mkdir((dir / "store").c_str(), 0755);
    const std::string last = "%v:%d/store/%f", missing = "%v:%d/missing/";
    for (std::size_t length : {600, 5000}) {
        std::string line = "rcspath = ";
        for (std::size_t left; (left = length - line.size() - last.size()) > 0;) {
            std::size_t fixed = missing.size() + 4, piece = left - fixed <= 255 ? left - fixed : 128;
            line += missing + std::string(piece, 'm') + "/%f;";
        }
        line += last;
        ASSERT_EQ(line.size(), length);
        put("rcs.rc", line + "\n");
        put("store/b.c", old_form);
        vandrel_outcome r = vandrel({"b.c"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "vandrel: Converting encrypted archive " + dir.path() + "/store/b.c\n") << length;
        EXPECT_EQ(get("store/b.c"), kEncryptMarker + old_form) << length;
    }
}

TEST_F(Vandrel, SameFileNamedTwice)
{
    put("rcs/a.c", old_form);
    vandrel_outcome r = vandrel({"rcs/a.c", "rcs/a.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "vandrel: Converting encrypted archive rcs/a.c\n"
              "vandrel: rcs/a.c: Archive has new encryption format.\n");
    EXPECT_EQ(get("rcs/a.c"), kEncryptMarker + old_form);

    put("rcs/p.c", plain);
    r = vandrel({"rcs/p.c", "./rcs/p.c", "rcs/p.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "vandrel: rcs/p.c: Archive is not encrypted.\n"
              "vandrel: rcs/p.c: Archive is not encrypted.\n");

    // Names differing in case are two files; a name and the absolute name
    // of the same file are one.
    put("rcs/foo.c", old_form);
    put("rcs/Foo.c", old_form);
    put("rcs/b.c", old_form);
    r = vandrel({"foo.c", "Foo.c", "rcs/b.c", dir.path() + "/rcs/b.c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "vandrel: Converting encrypted archive " + dir.path() +
                  "/rcs/foo.c\n"
                  "vandrel: Converting encrypted archive " +
                  dir.path() +
                  "/rcs/Foo.c\n"
                  "vandrel: Converting encrypted archive rcs/b.c\n"
                  "vandrel: " +
                  dir.path() + "/rcs/b.c: Archive has new encryption format.\n");
    for (const char *name : {"rcs/foo.c", "rcs/Foo.c", "rcs/b.c"})
        EXPECT_EQ(get(name), kEncryptMarker + old_form) << name;
}

TEST_F(Vandrel, MixedCaseNamesUnderAnRcsDirectory)
{
    mkdir((dir / "src").c_str(), 0755);
    mkdir((dir / "src/RCS").c_str(), 0755);
    put("src/RCS/Foo.c", old_form);
    put("src/RCS/Bar.c", old_form);
    const std::vector<std::string> env = {"RCSPATH=%v:%d/RCS/%f"};
    vandrel_outcome r = vandrel({"src/RCS/Foo.c", "src/Bar.c"}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "vandrel: Converting encrypted archive src/RCS/Foo.c\n"
              "vandrel: Converting encrypted archive " +
                  dir.path() + "/src/RCS/Bar.c\n");
    EXPECT_EQ(get("src/RCS/Foo.c"), kEncryptMarker + old_form);
    EXPECT_EQ(get("src/RCS/Bar.c"), kEncryptMarker + old_form);
    EXPECT_TRUE(no_temp_files("src/RCS"));
}

TEST_F(Vandrel, ExitStatusIsTheOrOfTheResults)
{
    put("rcs/a.c", old_form);
    put("rcs/p.c", rcs_testing::pvcs_bytes());
    put("rcs/b.c", old_form);
    vandrel_outcome r = vandrel({"rcs/a.c", "rcs/p.c", "rcs/b.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vandrel: Converting encrypted archive rcs/a.c\n"
              "vandrel: rcs/p.c: Opening archive: PVCS archive\n"
              "vandrel: Converting encrypted archive rcs/b.c\n");
    EXPECT_EQ(get("rcs/b.c"), kEncryptMarker + old_form);
}

TEST_F(Vandrel, ShortAndEmptyFilesAreOldForm)
{
    struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"rcs/empty", ""},
        {"rcs/one", "x"},
        {"rcs/magic2", "\x1F\x9D"},
        {"rcs/short", old_form.substr(0, 31)},
        {"rcs/text", "a text file that is no archive at all\n"},
    };
    for (const auto &c : cases) {
        put(c.name, c.bytes);
        vandrel_outcome r = vandrel({c.name});
        EXPECT_EQ(r.status, 0) << c.name << r.err;
        EXPECT_EQ(get(c.name), kEncryptMarker + c.bytes) << c.name;
    }
}

TEST_F(Vandrel, BadCompressedInputLeavesTheArchive)
{
    // A compress stream whose second code points past the dictionary.
    std::string corrupt("\x1F\x9D\x90", 3);
    corrupt += std::string("\x41\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 9) + std::string(40, '\xFF');
    struct {
        const char *name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"rcs/corrupt", corrupt, "vandrel: rcs/corrupt: : Archive read error\n"},
        {"rcs/wide", std::string("\x1F\x9D\x9F", 3) + old_form,
         "vandrel: rcs/wide: compressed with 31 bits, can only handle 16 bits\n"},
        {"rcs/narrow", std::string("\x1F\x9D\x88", 3) + old_form,
         "vandrel: rcs/narrow: compressed with 8 bits, can only handle 16 bits\n"},
    };
    for (const auto &c : cases) {
        put(c.name, c.bytes);
        vandrel_outcome r = vandrel({c.name});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, std::string("vandrel: Converting encrypted archive ") + c.name + "\n" + c.message);
        EXPECT_EQ(get(c.name), c.bytes) << c.name;
        EXPECT_EQ(rcs_testing::file_mode(dir / c.name), 0644u) << c.name;
    }
    EXPECT_TRUE(no_temp_files());
}

TEST_F(Vandrel, NineBitStreamsConvertOrStayAsTheyWere)
{
    // Whether a 9-bit stream written by compress expands here depends on
    // how the expander widens its codes; either way nothing may be lost.
    std::string big = old_form;
    while (big.size() < 20000)
        big += rcs_testing::encipher(big.substr(0, 5000), "other");
    std::string before = put("rcs/z9", rcs_testing::compress_bytes(big, 9));
    vandrel_outcome r = vandrel({"rcs/z9"});
    if (r.status == 0) {
        EXPECT_EQ(rcs_testing::expand_bytes(get("rcs/z9")), kEncryptMarker + big);
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(get("rcs/z9"), before);
    }
    EXPECT_TRUE(no_temp_files());
}

TEST_F(Vandrel, NamesThatAreNoFiles)
{
    mkdir((dir / "rcs/sub").c_str(), 0755);
    mkdir((dir / "src").c_str(), 0755);
    mkfifo((dir / "rcs/fifo").c_str(), 0644);
    vandrel_outcome r = vandrel({"src", "rcs/sub", "rcs/fifo", "rcs/none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vandrel: src: Opening archive: Is a directory\n"
              "vandrel: rcs/sub: Opening archive: Cannot open archive: Is a directory\n"
              "vandrel: rcs/fifo: Opening archive: Cannot open archive: Invalid argument\n"
              "vandrel: rcs/none: Opening archive: Cannot open archive: No such file or "
              "directory\n");
}

TEST_F(Vandrel, LongNamesAreHandledWhole)
{
    std::string sub = "rcs";
    for (int i = 0; i < 6; ++i) {
        sub += "/directory_level_" + std::to_string(i);
        mkdir((dir / sub).c_str(), 0755);
    }
    std::string name = sub + "/rcs";
    mkdir((dir / name).c_str(), 0755);
    name += "/a_rather_long_archive_name.c";
    ASSERT_GT(name.size(), 77u);
    put(name, old_form);
    vandrel_outcome r = vandrel({name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get(name), kEncryptMarker + old_form);
    EXPECT_TRUE(no_temp_files(sub + "/rcs"));
}

TEST_F(Vandrel, ArchiveInTheCurrentDirectory)
{
    // Inside an archive directory a plain name is an archive name; the
    // temporary file is made in the current directory.
    put("rcs/a.c", old_form);
    vandrel_outcome r = vandrel({"a.c"}, {}, "rcs");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "vandrel: Converting encrypted archive a.c\n");
    EXPECT_EQ(get("rcs/a.c"), kEncryptMarker + old_form);

    put("b.c", old_form);
    r = vandrel({"b.c"}, {"RCSPATH=%v:%d/%f"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("b.c"), kEncryptMarker + old_form);
    EXPECT_TRUE(no_temp_files("."));
    EXPECT_TRUE(no_temp_files("rcs"));
}

// Makes a directory unwritable for this process: by its mode, or for the
// superuser by the immutable attribute.  Undone by the destructor.
class locked_dir {
public:
    explicit locked_dir(std::string path) : path_(std::move(path))
    {
        if (geteuid() != 0)
            locked_ = chmod(path_.c_str(), 0555) == 0;
        else
            locked_ = rcs_testing::run_program({"chattr", "+i", path_}).status == 0;
    }
    ~locked_dir()
    {
        if (geteuid() != 0)
            chmod(path_.c_str(), 0755);
        else if (locked_)
            rcs_testing::run_program({"chattr", "-i", path_});
    }
    bool locked() const { return locked_ && access(path_.c_str(), W_OK) != 0; }

private:
    std::string path_;
    bool locked_ = false;
};

// Lines appended to the archive while vandrel copies it are not lost
// under the copy: the archive changed meanwhile is left as it is, with a
// message, and a later run converts it whole.
TEST_F(Vandrel, ArchiveAppendedDuringTheCopyIsLeftAsItIs)
{
    std::string body = old_form;
    for (int i = 0; i < 400000; ++i)
        body += "filler line " + std::to_string(i) + "\n";
    put("rcs/big.c", body);
    const std::string path = dir / "rcs/big.c";
    std::atomic<bool> stop {false};
    int appended = 0;
    // Once the copy has begun, a few lines, each through its own open as a
    // shell's >> does, and then no more: whatever the machine's load, they
    // land while the archive is copied or, should the copy have ended
    // first, in the converted archive.
    std::thread writer([&] {
        while (!stop && no_temp_files())
            usleep(50);
        for (; !stop && appended < 5; ++appended) {
            std::string line = "appended " + std::to_string(appended) + "\n";
            int fd = open(path.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, line.data(), line.size()), ssize_t(line.size()));
            close(fd);
        }
    });
    vandrel_outcome r = vandrel({"rcs/big.c"});
    stop = true;
    writer.join();
    std::string lines;
    for (int i = 0; i < appended; ++i)
        lines += "appended " + std::to_string(i) + "\n";
    if (r.status == 0) {
        EXPECT_TRUE(get("rcs/big.c") == kEncryptMarker + body + lines) << appended << " lines appended";
        return;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vandrel: Converting encrypted archive rcs/big.c\n"
              "vandrel: rcs/big.c: Archive changed while it was converted; left as it was\n");
    EXPECT_TRUE(get("rcs/big.c") == body + lines) << appended << " lines appended";
    EXPECT_TRUE(no_temp_files());

    r = vandrel({"rcs/big.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(get("rcs/big.c") == kEncryptMarker + body + lines);
}

// In a directory it may not write, vandrel converts through TMPDIR and
// fails at the rename: the archive stays as it was, the message says why,
// and no copy is left behind, however often it is run.
TEST_F(Vandrel, FailedRenameLeavesNoCopy)
{
    put("rcs/a.c", old_form);
    mkdir((dir / "tmp").c_str(), 0755);
    {
        locked_dir locked(dir / "rcs");
        if (!locked.locked())
            GTEST_SKIP() << "no way to make a directory unwritable here";
        for (int run = 0; run < 2; ++run) {
            vandrel_outcome r = vandrel({"rcs/a.c"}, {"TMPDIR=" + (dir / "tmp")});
            EXPECT_EQ(r.status, 1);
            const std::string head = "vandrel: Converting encrypted archive rcs/a.c\n"
                                     "vandrel: Unable to rename temporary file " +
                (dir / "tmp/fmt");
            EXPECT_EQ(r.err.substr(0, head.size()), head) << r.err;
            std::size_t to = r.err.find(" to rcs/a.c: ");
            ASSERT_NE(to, std::string::npos) << r.err;
            EXPECT_EQ(to, head.size() + 4 + 1 + 3) << r.err; // the temporary name's tail
            EXPECT_GT(r.err.size(), to + 14) << "no reason given: " << r.err;
            EXPECT_TRUE(files_in("tmp").empty()) << run;
        }
    }
    EXPECT_EQ(get("rcs/a.c"), old_form);
}

TEST_F(Vandrel, NoPlaceForTheTemporaryFile)
{
    put("rcs/a.c", old_form);
    locked_dir locked(dir / "rcs");
    if (!locked.locked())
        GTEST_SKIP() << "no way to make a directory unwritable here";
    vandrel_outcome r = vandrel({"a.c"}, {"ROOTDIR=" + (dir / "none")}, "rcs");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vandrel: Converting encrypted archive a.c\n"
              "vandrel: Unable to create temporary filename\n");
    EXPECT_EQ(get("rcs/a.c"), old_form);
}

TEST_F(Vandrel, InterruptedRunLeavesNoTemporaryFile)
{
    std::string big = old_form;
    // Doubles the text until it has at least 6 MiB (6 << 20 = 6291456 bytes), so that a conversion
    // takes long enough for a signal to arrive in the middle of it.
    while (big.size() < (6u << 20))
        big += big;
    const std::string before = put("rcs/big", rcs_testing::compress_bytes(big, 16));
    // The delays aim at different stages of the run. Where the signal really lands depends on the
    // machine, so the checks hold for any moment, including before exec and after the end. The
    // archive is written anew each time because an earlier round may have converted it.
    for (int delay_ms : {5, 40, 120}) {
        put("rcs/big", before);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.path().c_str()) == 0) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
                execl(VANDREL_PATH, VANDREL_PATH, "rcs/big", static_cast<char *>(nullptr));
            }
            _exit(127);
        }
        usleep(useconds_t(delay_ms) * 1000);
        // The child has not been waited for yet, so its process number still belongs to it even if
        // it has already ended.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        EXPECT_TRUE(no_temp_files()) << delay_ms;
        std::string after = get("rcs/big");
        // A changed archive means that the rename was done before the signal took effect; it must
        // then be complete. A partly written archive fails here.
        if (after != before) {
            EXPECT_EQ(rcs_testing::expand_bytes(after), kEncryptMarker + big) << delay_ms;
        }
    }
}

TEST_F(Vandrel, WriteFailureLeavesTheArchive)
{
    // A file size limit makes every write past 4096 bytes fail.  The
    // signal of that limit is started both ignored and at its default,
    // which would end the run with the temporary file left behind.
    for (bool default_signal : {false, true}) {
        for (const char *name : {"rcs/plain", "rcs/z"}) {
            std::string big = old_form;
            // Appends an enciphered copy instead of a plain repeat, which LZW would shrink well;
            // the compressed case must still exceed the limit of 4096 bytes.
            while (big.size() < 40000)
                big += rcs_testing::encipher(big, "more");
            // Comparing with a std::string compares the text; two plain char pointers would be
            // compared by address.
            std::string before =
                put(name, name == std::string("rcs/z") ? rcs_testing::compress_bytes(big, 16) : big);
            std::string err_file = dir / "err";
            pid_t pid = fork();
            if (pid == 0) {
                // Set in the child alone, so the test program keeps its own limit. Both the limit
                // and an ignored or default signal setting carry over exec into vandrel.
                struct rlimit limit = {4096, 4096};
                setrlimit(RLIMIT_FSIZE, &limit);
                signal(SIGXFSZ, default_signal ? SIG_DFL : SIG_IGN);
                int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (err >= 0 && chdir(dir.path().c_str()) == 0) {
                    dup2(err, 2);
                    execl(VANDREL_PATH, VANDREL_PATH, name, static_cast<char *>(nullptr));
                }
                _exit(127);
            }
            int wstatus = 0;
            waitpid(pid, &wstatus, 0);
            // WIFEXITED is the point of the run with the default setting: if vandrel left the
            // signal as it found it, the process would be killed by it and would have no exit
            // status.
            EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 1) << name;
            std::string err = rcs_testing::read_file(err_file);
            std::string first = std::string("vandrel: Converting encrypted archive ") + name + "\n";
            ASSERT_EQ(err.substr(0, first.size()), first) << err;
            std::string rest = err.substr(first.size());
            EXPECT_EQ(rest.rfind("vandrel: rcs/fmt", 0), 0u) << rest;
            std::string tail = std::string(": : Temporary file write error: ") + std::strerror(EFBIG) + "\n";
            EXPECT_GE(rest.size(), tail.size());
            // EXPECT_GE above does not end the test, so rest may be shorter than tail here.
            // Without the minimum the unsigned subtraction would wrap round and substr would
            // throw.
            EXPECT_EQ(rest.substr(rest.size() - std::min(rest.size(), tail.size())), tail) << rest;
            EXPECT_EQ(get(name), before) << name;
            EXPECT_TRUE(no_temp_files()) << name;
        }
    }
}

// Runs that meet an archive another run has open wait for it and look
// again: all of them succeed, and each archive is converted and announced
// once.
TEST_F(Vandrel, RunsAtOnceConvertAndAnnounceOnce)
{
    constexpr int kArchives = 40;
    constexpr int kRuns = 3;
    std::vector<std::string> names;
    for (int i = 0; i < kArchives; ++i) {
        std::string name = "rcs/f" + std::to_string(i);
        put(name, i % 2 ? old_form : rcs_testing::compress_bytes(old_form, 16));
        names.push_back(name);
    }
    std::vector<pid_t> pids;
    for (int k = 0; k < kRuns; ++k) {
        std::string err_file = dir / ("err" + std::to_string(k));
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<std::string> args = names;
            std::vector<char *> argv = {const_cast<char *>(VANDREL_PATH)};
            for (std::string &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0 && chdir(dir.path().c_str()) == 0) {
                dup2(err, 2);
                execv(VANDREL_PATH, argv.data());
            }
            _exit(127);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int wstatus = -1;
        waitpid(pid, &wstatus, 0);
        EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
    }
    std::string all;
    for (int k = 0; k < kRuns; ++k)
        all += get("err" + std::to_string(k));
    for (int i = 0; i < kArchives; ++i) {
        std::string after = get(names[i]);
        std::string text = i % 2 ? after : rcs_testing::expand_bytes(after);
        EXPECT_EQ(text, kEncryptMarker + old_form) << names[i];
        std::string announced = "vandrel: Converting encrypted archive " + names[i] + "\n";
        std::size_t count = 0;
        for (std::size_t at = all.find(announced); at != std::string::npos; at = all.find(announced, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << names[i];
    }
    EXPECT_EQ(all.find("busy"), std::string::npos) << all;
    EXPECT_TRUE(no_temp_files());
}

// On a tree that another user controls.  Making a file of another user
// needs root; those cases are skipped (with the reason) otherwise.
constexpr uid_t kOther = 65534; // nobody
// Follows the name of the link that was refused, which need not be the name given: for
// sub/rcs/profile it is the directory link sub/rcs.
const std::string kRefused = ": symbolic link owned by another user than its target; not followed\n";

// A link to a file not its owner's is not followed, whether it is the
// archive or the archive directory; a link whose owner owns the target is.
// A refused archive is not even opened to tell its kind.
TEST_F(Vandrel, PlantedLinksAreNotFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link of another user needs root";
    mkdir((dir / "store").c_str(), 0755);
    mkdir((dir / "etc").c_str(), 0755);
    put("store/victim", "a file of mine\n");
    put("etc/profile", "another file of mine\n");
    put("store/theirs", old_form);
    ASSERT_EQ(lchown((dir / "store/theirs").c_str(), kOther, kOther), 0);
    ASSERT_EQ(symlink("../store/victim", (dir / "rcs/a.c").c_str()), 0);
    ASSERT_EQ(symlink("../store/theirs", (dir / "rcs/b.c").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../etc", (dir / "sub/rcs").c_str()), 0);
    for (const char *link : {"rcs/a.c", "rcs/b.c", "sub/rcs"})
        ASSERT_EQ(lchown((dir / link).c_str(), kOther, kOther), 0);

    vandrel_outcome r = vandrel({"rcs/a.c", "rcs/b.c", "sub/rcs/profile"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "vandrel: rcs/a.c" + kRefused + "vandrel: Converting encrypted archive rcs/b.c\n" +
                  "vandrel: sub/rcs/profile" + kRefused);
    EXPECT_EQ(get("store/victim"), "a file of mine\n");
    EXPECT_EQ(get("etc/profile"), "another file of mine\n");
    EXPECT_EQ(get("store/theirs"), kEncryptMarker + old_form);
    EXPECT_TRUE(no_temp_files("store") && no_temp_files("etc") && no_temp_files());
}

// The converted archive keeps its owner and group and loses only its
// write bits; a private archive stays private.
TEST_F(Vandrel, KeepsOwnerGroupAndMode)
{
    struct {
        mode_t before, after;
        uid_t owner;
        gid_t group;
    } cases[] = {
        {0644, 0444, geteuid(), getegid()},
        {0600, 0400, geteuid(), getegid()},
        {0640, 0440, kOther, kOther},
        {0400, 0400, kOther, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        if (c.owner == kOther && geteuid() != 0) {
            std::printf("skipped owner %u: giving a file away needs root\n", unsigned(c.owner));
            continue;
        }
        std::string name = "rcs/m" + std::to_string(n++);
        put(name, old_form);
        ASSERT_EQ(chmod((dir / name).c_str(), c.before), 0);
        ASSERT_EQ(chown((dir / name).c_str(), c.owner, c.group), 0);
        vandrel_outcome r = vandrel({name});
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st;
        ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << name;
        EXPECT_EQ(st.st_uid, c.owner) << name;
        EXPECT_EQ(st.st_gid, c.group) << name;
        EXPECT_EQ(get(name), kEncryptMarker + old_form) << name;
    }
}

// Replacing one name of a hard-linked archive would split it from its
// other names: it is refused and left as it is.
TEST_F(Vandrel, HardLinkedArchiveIsRefused)
{
    put("rcs/a.c", old_form);
    ASSERT_EQ(link((dir / "rcs/a.c").c_str(), (dir / "other").c_str()), 0);
    vandrel_outcome r = vandrel({"rcs/a.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vandrel: rcs/a.c: Archive has other hard links; not converted\n");
    EXPECT_EQ(get("rcs/a.c"), old_form);
    EXPECT_TRUE(no_temp_files());
}

// A local rcs.rc that cannot be trusted is not read (its rcspath would
// send the names elsewhere); a FIFO does not hold the run.
TEST_F(Vandrel, UntrustedConfigurationIsNotRead)
{
    mkdir((dir / "elsewhere").c_str(), 0755);
    put("elsewhere/a.c", old_form);
    put("rcs/a.c", old_form);
    put("rcs.rc", "rcspath = elsewhere/%f\n");
    ASSERT_EQ(chmod((dir / "rcs.rc").c_str(), 0666), 0);
    vandrel_outcome r = vandrel({"a.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "vandrel: configuration file \"rcs.rc\" not read: writable by others\n"
              "vandrel: Converting encrypted archive " +
                  (dir / "rcs/a.c") + "\n");
    EXPECT_EQ(get("elsewhere/a.c"), old_form);

    ASSERT_EQ(unlink((dir / "rcs.rc").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "rcs.rc").c_str(), 0644), 0);
    r = vandrel({"a.c"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "vandrel: configuration file \"rcs.rc\" not read: not a regular file\n"
              "vandrel: " +
                  (dir / "rcs/a.c") + ": Archive has new encryption format.\n");
}

// A tree extracted by root from a tar file whose entries are root's has a
// root-owned rcs.rc.  Its archive path out of the tree would have vandrel
// rewrite a file elsewhere: found in the current directory, it is ignored
// with a warning.  The same path from the environment is obeyed.
TEST_F(Vandrel, RootsTreeFromATarFileWritesNothingOutside)
{
    mkdir((dir / "src").c_str(), 0755);
    mkdir((dir / "src/rcs").c_str(), 0755);
    mkdir((dir / "outside").c_str(), 0755);
    put("src/rcs/a.c", old_form);
    put("outside/a.c", old_form);
    put("src/rcs.rc", "rcspath = " + dir / "outside/%f\n");
    ASSERT_TRUE(rcs_testing::extract_roots_tar(dir / "src", dir / "tree"));

    vandrel_outcome r = vandrel({"a.c"}, {}, "tree");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "vandrel: setting \"rcspath\" in configuration file \"rcs.rc\" ignored: it leads out of the "
              "current directory; to allow it, put the setting in the system file or the environment\n"
              "vandrel: Converting encrypted archive " +
                  (dir / "tree/rcs/a.c") + "\n");
    EXPECT_EQ(get("tree/rcs/a.c"), kEncryptMarker + old_form);
    EXPECT_EQ(get("outside/a.c"), old_form);

    r = vandrel({"a.c"}, {"RCSPATH=" + dir / "outside/%f"}, "tree");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("outside/a.c"), kEncryptMarker + old_form);
}

// An archive named with backslashes is converted under the name it has;
// read as a path it would reach an archive outside the tree.
TEST_F(Vandrel, BackslashNamesAreTakenLiterallyFirst)
{
    const std::string planted = "rcs/a\\..\\..\\..\\outside\\rcs\\x.c";
    mkdir((dir / "tree").c_str(), 0755);
    mkdir((dir / "tree/rcs").c_str(), 0755);
    mkdir((dir / "tree/rcs/a").c_str(), 0755);
    mkdir((dir / "outside").c_str(), 0755);
    mkdir((dir / "outside/rcs").c_str(), 0755);
    put("tree/" + planted, old_form);
    put("outside/rcs/x.c", old_form);
    vandrel_outcome r = vandrel({planted}, {}, "tree");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "vandrel: Converting encrypted archive " + planted + "\n");
    EXPECT_EQ(get("tree/" + planted), kEncryptMarker + old_form);
    EXPECT_EQ(get("outside/rcs/x.c"), old_form);
}

} // namespace
