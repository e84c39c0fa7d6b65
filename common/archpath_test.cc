/*
 * Checks how rcspath values are split into entries, how an entry and a working file's name combine
 * into an archive path, and how the search settles on an existing archive or a directory for a new
 * one. The search tests share a fixture that runs inside a scratch directory, installs a path list
 * for the whole process and then calls find, so the list has to be set before each search.
 * Diagnostics are captured and compared as text, which is why the program name and the quiet
 * switch are set beforehand. A found archive stays open, with its sharing mode and lock, until the
 * fixture's stream is reset. The last table covers the comment leaders chosen by file name.
 */
#include "common/archpath.h"
#include "common/leader.h"
#include "common/diag.h"
#include "testing/captured_stream.h"
#include "testing/scoped_env.h"
#include "testing/scratch_dir.h"
#include "host/path.h"
#include "host/share.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Has the fields of path_entry in the same order, as literals, so that a table row can be written
// as one braced list. An absent piece is the empty string.
struct expected_entry {
    const char *dir_prefix;
    bool dir_code;
    const char *dir_suffix;
    const char *file_prefix;
    bool file_code;
    const char *file_suffix;
};

// The label names the table row in a failure, since the line number is the same for every row. The
// checks do not stop at the first difference, so one run shows all the wrong pieces.
void expect_entry(const path_entry &e, const expected_entry &x, const std::string &label)
{
    EXPECT_EQ(e.dir_prefix, x.dir_prefix) << label;
    EXPECT_EQ(e.dir_code, x.dir_code) << label;
    EXPECT_EQ(e.dir_suffix, x.dir_suffix) << label;
    EXPECT_EQ(e.file_prefix, x.file_prefix) << label;
    EXPECT_EQ(e.file_code, x.file_code) << label;
    EXPECT_EQ(e.file_suffix, x.file_suffix) << label;
}

TEST(PathListParse, Entries)
{
    diag_set_program("tolmach");
    // The split between directory and file falls after the last separator: "/Top/%D/Sub/Pre%FSuf"
    // gives the directory suffix "/Sub/" and the file prefix "Pre". A code other than %d and %f
    // stays as text. An empty item between two semicolons gives an entry with no pieces, but a
    // semicolon at the end adds none, because parsing stops once the start reaches the end of the
    // text.
    struct {
        const char *value;
        std::vector<expected_entry> expected;
    } cases[] = {
        {"%d/rcs/%f", {{"", true, "/rcs/", "", true, ""}}},
        {"C:\\RCS\\%F", {{"C:/RCS/", false, "", "", true, ""}}},
        {"c:/rcs/%f", {{"c:/rcs/", false, "", "", true, ""}}},
        {"%f", {{"", false, "", "", true, ""}}},
        {"x:%f,v", {{"x:", false, "", "", true, ",v"}}},
        {"/Top/%D/Sub/Pre%FSuf", {{"/Top/", true, "/Sub/", "Pre", true, "Suf"}}},
        {"%v%d/rcs/%f", {{"%v", true, "/rcs/", "", true, ""}}},
        {"/a/%f;/b/%d/%f;", {{"/a/", false, "", "", true, ""}, {"/b/", true, "/", "", true, ""}}},
        {"/a/%f;;/b/%f",
         {{"/a/", false, "", "", true, ""},
          {"", false, "", "", false, ""},
          {"/b/", false, "", "", true, ""}}},
        {"", {}},
        {"/archive", {{"/", false, "", "archive", false, ""}}},
    };
    for (const auto &c : cases) {
        rcs_testing::captured_stream capture(diag_set_stream);
        path_list list = path_list_parse("rcs.rc", c.value);
        EXPECT_EQ(capture.take(), "") << c.value;
        // Has to stop the test on a mismatch: the loop below indexes the expected entries by the
        // size of the parsed list.
        ASSERT_EQ(list.size(), c.expected.size()) << c.value;
        for (size_t i = 0; i < list.size(); ++i)
            expect_entry(list[i], c.expected[i], c.value);
    }
}

TEST(PathListParse, SecondCodeStaysText)
{
    diag_set_program("tolmach");
    rcs_testing::captured_stream capture(diag_set_stream);
    path_list list = path_list_parse("/etc/rcs.rc", "%d/%d/%f%F");
    // The directory part and the file part are split separately and each warns about its own
    // second code, hence the same line twice. In "%d/%d/" the first %d is taken and "/%d/" is left
    // as the suffix; in "%f%F" the suffix is "%F", as the codes match in either case.
    EXPECT_EQ(capture.take(),
              "tolmach warning: missing string after rcspath= in \"/etc/rcs.rc\"\n"
              "tolmach warning: missing string after rcspath= in \"/etc/rcs.rc\"\n");
    ASSERT_EQ(list.size(), 1u);
    expect_entry(list[0], {"", true, "/%d/", "", true, "%F"}, "two codes");
}

TEST(BuildArchivePath, WithoutCreate)
{
    // A name without a directory puts "." in place of %d. Otherwise the directory loses its last
    // separator, so "/foo.c" gives an empty directory and the entry's own "/rcs/" supplies the
    // root slash, while "c:foo.c" keeps its colon. An entry without %f, such as "/fixed", ignores
    // the name altogether.
    struct {
        const char *entry, *work, *expected;
    } cases[] = {
        {"%d/rcs/%f", "foo.c", "./rcs/foo.c"},
        {"%d/rcs/%f", "src/foo.c", "src/rcs/foo.c"},
        // Names reach here in the host's spelling: a backslash is a letter.
        {"%d/rcs/%f", "src\\sub\\foo.c", "./rcs/src\\sub\\foo.c"},
        {"%d/rcs/%f", "/foo.c", "/rcs/foo.c"},
        {"%d/RCS/%f,v", "Src/Makefile", "Src/RCS/Makefile,v"},
        {"%D\\Arch\\%F", "Main.C", "./Arch/Main.C"},
        {"%d/rcs/%f", "c:foo.c", "c:/rcs/foo.c"},
        {"/arch/%f,v", "a/b/foo.c", "/arch/foo.c,v"},
        {"%f", "a/foo.c", "foo.c"},
        {"/fixed", "a/foo.c", "/fixed"},
    };
    std::string path;
    for (const auto &c : cases) {
        path_list list = path_list_parse("t", c.entry);
        ASSERT_EQ(list.size(), 1u);
        // Without create only the text is built, so none of these directories has to exist.
        EXPECT_EQ(build_archive_path(list[0], c.work, &path, 0), 1);
        EXPECT_EQ(path, c.expected) << c.entry << " " << c.work;
    }
}

TEST(BuildArchivePath, OnlyTheHostLimitsTheLength)
{
    diag_set_program("tolmach");
    path_list list = path_list_parse("t", "/arch/%f");
    const std::string component(kHostNameMax, 'n');
    std::string longest = "/arch/";
    // Fills a path to exactly kHostPathMax characters with no component over kHostNameMax. With
    // limits of 20 and 5, say, the length goes from 6 to 12 to 18, the loop stops because 24 is
    // too much, and 2 more characters make 20. What remains after the loop is never longer than
    // one component.
    while (longest.size() + 1 + component.size() <= kHostPathMax)
        longest += component + "/";
    longest += std::string(kHostPathMax - longest.size(), 'n');
    // The entry has no %d, so the working file's directory "deep/" is dropped and does not count
    // towards the length.
    struct {
        std::string work, expected;
    } fits[] = {
        {std::string(100, 'n'), "/arch/" + std::string(100, 'n')},
        {"deep/" + component, "/arch/" + component},
    };
    std::string path;
    for (const auto &c : fits) {
        EXPECT_EQ(build_archive_path(list[0], c.work.c_str(), &path, 0), 1);
        EXPECT_EQ(path, c.expected);
    }
    // This entry puts the name back together unchanged: the directory without its last slash, a
    // slash, and the base name. The result is therefore as long as the name itself, right at the
    // limit.
    path_list whole = path_list_parse("t", "%d/%f");
    ASSERT_EQ(build_archive_path(whole[0], longest.c_str(), &path, 0), 1);
    EXPECT_EQ(path.size(), kHostPathMax);

    // Past either limit: an error with the host's reason that fails this
    // name only, and a directory that is not made.
    const std::string too_long = "tolmach: Path to RCS directory too long: File name too long\n";
    rcs_testing::scratch_dir dir;
    const std::string long_dir = dir.path() + "/" + std::string(kHostNameMax + 1, 'd');
    // One row for each way to be too long: a base name one character over the component limit, a
    // whole path one character over the path limit, and an overlong directory that comes from the
    // entry rather than from the name.
    struct {
        path_list entry;
        std::string work;
    } refused[] = {
        {list, component + "n"},
        {whole, longest + "n"},
        {path_list_parse("t", (long_dir + "/%f").c_str()), "a"},
    };
    for (const auto &c : refused) {
        // The error count runs on through the process, so only the difference can be checked.
        int errors = diag_error_count();
        rcs_testing::captured_stream capture(diag_set_stream);
        // Create is on here to show that the length is checked before any directory is opened or
        // made.
        EXPECT_EQ(build_archive_path(c.entry[0], c.work.c_str(), &path, 1), -1);
        EXPECT_EQ(capture.take(), too_long);
        EXPECT_EQ(diag_error_count(), errors + 1);
    }
    struct stat st;
    EXPECT_NE(stat(long_dir.c_str(), &st), 0);
}

// Gives each search test an empty working directory, so that relative entries such as "%d/rcs/%f"
// resolve there, and keeps the path and the open archive of the last search for the checks.
class FindArchiveTest : public ::testing::Test {
protected:
    FindArchiveTest() : cwd_(dir_.path())
    {
        diag_set_program("tolmach");
        // The quiet switch is global and one test turns it on, so every test starts by turning it
        // off.
        diag_set_quiet(false);
    }

    void use(const std::string &value) { set_archive_path_list(path_list_parse("rcspath", value.c_str())); }

    archive_search find(archive_lock lock, const char *work, std::string *err)
    {
        rcs_testing::captured_stream capture(diag_set_stream);
        // find_archive resets held_ before it looks, so an archive left from an earlier call is
        // closed first. Where a test opens the file by other means, it has to reset held_ itself.
        archive_search r = find_archive(lock, work, &path_, nullptr, &held_);
        *err = capture.take();
        return r;
    }

    // The order matters: cwd_ is constructed from the path of dir_. Destruction runs the other
    // way, so an archive still held is closed before the two directory members go.
    rcs_testing::scratch_dir dir_;
    rcs_testing::scoped_cwd cwd_;
    std::string path_;
    archive_stream held_; // the existing archive found, open
};

TEST_F(FindArchiveTest, DefaultListCreatesTheDirectoryWithANote)
{
    use("%d/rcs/%f");
    std::string err;
    EXPECT_EQ(find(archive_lock::kHold, "foo.c", &err), archive_search::kCreatable);
    EXPECT_EQ(err, "Creating directory \"./rcs\"\n");
    EXPECT_EQ(path_, "./rcs/foo.c");
    // The struct is zeroed so that a failing stat yields mode 0, which is no directory, instead of
    // an indeterminate value.
    EXPECT_TRUE(S_ISDIR([] {
        struct stat st = {};
        stat("rcs", &st);
        return st.st_mode;
    }()));
    EXPECT_EQ(held_, nullptr);

    // The first search made only the directory and not the archive, so the same name is still
    // creatable.
    EXPECT_EQ(find(archive_lock::kHold, "foo.c", &err), archive_search::kCreatable)
        << "an existing directory draws no note";
    EXPECT_EQ(err, "");

    diag_set_quiet(true);
    // The parent has to be there first, because the search makes one level only: "src/rcs" inside
    // an existing "src".
    ASSERT_EQ(mkdir("src", 0755), 0);
    EXPECT_EQ(find(archive_lock::kNone, "src/bar.c", &err), archive_search::kCreatable);
    EXPECT_EQ(err, "") << "the note is quiet under the quiet switch";
    EXPECT_EQ(path_, "src/rcs/bar.c");
    diag_set_quiet(false);
}

TEST_F(FindArchiveTest, NamesKeepTheirCase)
{
    use("%d/RCS/%f,v");
    std::string err;
    EXPECT_EQ(find(archive_lock::kHold, "Makefile", &err), archive_search::kCreatable);
    EXPECT_EQ(err, "Creating directory \"./RCS\"\n");
    EXPECT_EQ(path_, "./RCS/Makefile,v");
    EXPECT_NE(access("rcs", F_OK), 0);
    dir_.write("RCS/Makefile,v", "head;\n");
    EXPECT_EQ(find(archive_lock::kHold, "Makefile", &err), archive_search::kExists);
    EXPECT_EQ(path_, "./RCS/Makefile,v");
    held_.reset();
    EXPECT_EQ(find(archive_lock::kHold, "makefile", &err), archive_search::kCreatable)
        << "another case is another file";
    EXPECT_EQ(err, "");
    EXPECT_EQ(path_, "./RCS/makefile,v");
}

TEST_F(FindArchiveTest, ExistingArchiveUnderALaterEntryWins)
{
    ASSERT_EQ(mkdir("first", 0755), 0);
    ASSERT_EQ(mkdir("second", 0755), 0);
    dir_.write("second/foo.c", "head;\n");
    // All entries are tried for an existing archive before any is tried for a new one. Otherwise
    // "first", which is writable, would take foo.c and hide the archive in "second".
    use("first/%f;second/%f");
    std::string err;
    EXPECT_EQ(find(archive_lock::kNone, "foo.c", &err), archive_search::kExists);
    EXPECT_EQ(err, "");
    EXPECT_EQ(path_, "second/foo.c");
    ASSERT_NE(held_, nullptr);
    char word[5] = {};
    // Reading the first word shows that the stream is open for reading and stands at the start of
    // the file.
    EXPECT_EQ(std::fread(word, 1, 4, held_.get()), 4u);
    EXPECT_STREQ(word, "head");
    held_.reset();
    EXPECT_EQ(held_, nullptr);

    EXPECT_EQ(find(archive_lock::kNone, "bar.c", &err), archive_search::kCreatable);
    EXPECT_EQ(path_, "first/bar.c") << "a new archive goes under the first entry";
}

TEST_F(FindArchiveTest, EntryWithoutDirectoryNeverTakesANewArchive)
{
    use("%f");
    dir_.write("old.c", "head;\n");
    std::string err;
    EXPECT_EQ(find(archive_lock::kNone, "old.c", &err), archive_search::kExists);
    held_.reset();
    // The entry has no directory part, so build_archive_path refuses it for creation with errno
    // set to 0. That is why the message ends after the name, with no system reason.
    EXPECT_EQ(find(archive_lock::kNone, "new.c", &err), archive_search::kFailed);
    EXPECT_EQ(err, "tolmach: Can't find RCS directory for new.c\n");
}

TEST_F(FindArchiveTest, MissingParentIsPassedOver)
{
    // Making "nowhere/deeper" would take two levels. Its parent cannot be opened, so the entry
    // yields no directory and the search goes on to the next.
    use("nowhere/deeper/%f;%d/rcs/%f");
    std::string err;
    EXPECT_EQ(find(archive_lock::kNone, "foo.c", &err), archive_search::kCreatable);
    EXPECT_EQ(path_, "./rcs/foo.c");
    EXPECT_NE(access("nowhere", F_OK), 0);
}

TEST_F(FindArchiveTest, FileInPlaceOfTheDirectoryIsNotUsed)
{
    dir_.write("rcs", "not a directory");
    // In make_dir an mkdir that fails with EEXIST is no error, so the plain file gets past that
    // step; it is opening the name as a directory that rules the entry out.
    use("%d/rcs/%f;%d/arch/%f");
    std::string err;
    EXPECT_EQ(find(archive_lock::kNone, "foo.c", &err), archive_search::kCreatable);
    EXPECT_EQ(path_, "./arch/foo.c");
}

TEST_F(FindArchiveTest, LockedArchiveCannotBeOpened)
{
    ASSERT_EQ(mkdir("rcs", 0755), 0);
    dir_.write("rcs/foo.c", "head;\n");
    use("%d/rcs/%f");
    std::string err;
    ASSERT_EQ(find(archive_lock::kHold, "foo.c", &err), archive_search::kExists);
    EXPECT_EQ(err, "");
    // Another open cannot share the locked archive.
    EXPECT_LT(host_open("rcs/foo.c", O_RDONLY, kHostDenyNone), 0);
    held_.reset();
    // A second open in the same process plays the part of the other program, and it stays open
    // through the two searches below.
    int other = host_open("rcs/foo.c", O_RDONLY, kHostDenyNone);
    ASSERT_GE(other, 0) << "closing the archive drops the lock";

    // While another program has it open, the locking search refuses it,
    // and the one that only denies writing still reads it.
    EXPECT_EQ(find(archive_lock::kHold, "foo.c", &err), archive_search::kFailed);
    EXPECT_EQ(err, "tolmach: Can't open existing ./rcs/foo.c: in use by another program\n");
    EXPECT_EQ(find(archive_lock::kNone, "foo.c", &err), archive_search::kExists);
    held_.reset();

    close(other);
}

// Nothing stays open from one file to the next: an archive found for a
// caller that did not ask for it is closed again at once, its lock with it.
TEST_F(FindArchiveTest, ArchiveNotAskedForIsClosedAtOnce)
{
    ASSERT_EQ(mkdir("rcs", 0755), 0);
    dir_.write("rcs/foo.c", "head;\n");
    use("%d/rcs/%f");
    std::string path;
    rcs_testing::captured_stream capture(diag_set_stream);
    // No stream is passed, so the archive is opened, locked and closed within the call, and only
    // the path comes back.
    ASSERT_EQ(find_archive(archive_lock::kHold, "foo.c", &path), archive_search::kExists);
    EXPECT_EQ(path, "./rcs/foo.c");
    int other = host_open("rcs/foo.c", O_RDONLY, kHostDenyNone);
    EXPECT_GE(other, 0);
    if (other >= 0)
        close(other);
    EXPECT_EQ(capture.take(), "");
}

TEST_F(FindArchiveTest, DirectoryInPlaceOfTheArchive)
{
    ASSERT_EQ(mkdir("rcs", 0755), 0);
    ASSERT_EQ(mkdir("rcs/foo.c", 0755), 0);
    use("%d/rcs/%f");
    std::string err;
    // Opening fails with EISDIR, which counts as an archive that is there but cannot be opened.
    // The search ends with that reason instead of looking for a place for a new archive.
    EXPECT_EQ(find(archive_lock::kNone, "foo.c", &err), archive_search::kFailed);
    EXPECT_EQ(err, "tolmach: Can't open existing ./rcs/foo.c: Is a directory\n");
}

// A FIFO or a device in the archive's place is refused without being
// opened (a FIFO would hold the run, a device could be anything).
TEST_F(FindArchiveTest, FifoOrDeviceInPlaceOfTheArchiveIsRefusedUnopened)
{
    ASSERT_EQ(mkdir("rcs", 0755), 0);
    ASSERT_EQ(mkfifo("rcs/foo.c", 0644), 0);
    // Making a device node takes superuser rights, so other users run the FIFO case alone.
    bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(mknod("rcs/bar.c", S_IFCHR | 0644, makedev(1, 3)), 0); // as /dev/null
    }
    use("%d/rcs/%f");
    for (const char *work : {"foo.c", "bar.c"}) {
        if (!root && std::string(work) == "bar.c")
            continue;
        std::string err;
        EXPECT_EQ(find(archive_lock::kHold, work, &err), archive_search::kFailed);
        EXPECT_EQ(err, "tolmach: Can't open existing ./rcs/" + std::string(work) + ": not a regular file\n");
    }
}

TEST_F(FindArchiveTest, UnwritableDirectoryIsPassedOver)
{
    // Permission bits do not hold the superuser back, so mode 0555 would not make the directory
    // unwritable.
    if (geteuid() == 0)
        GTEST_SKIP() << "every directory is writable for the superuser";
    // The directory can be read and entered, so the look for an existing archive passes through it
    // normally; only the write check for a new archive turns it down.
    ASSERT_EQ(mkdir("ro", 0555), 0);
    use("ro/%f;%d/rcs/%f");
    std::string err;
    EXPECT_EQ(find(archive_lock::kNone, "foo.c", &err), archive_search::kCreatable);
    EXPECT_EQ(path_, "./rcs/foo.c");
}

TEST(MakeArchiveDir, OneLevel)
{
    diag_set_program("tolmach");
    rcs_testing::scratch_dir dir;
    rcs_testing::captured_stream capture(diag_set_stream);
    EXPECT_EQ(make_archive_dir((dir / "a").c_str()), 1);
    // "x" does not exist and only the last level is ever made, so this returns 0. It also prints
    // nothing: the captured text holds the note for "a" alone.
    EXPECT_EQ(make_archive_dir((dir / "x/y").c_str()), 0);
    EXPECT_EQ(capture.take(), "Creating directory \"" + (dir / "a") + "\"\n");
}

TEST(CommentLeader, Table)
{
    // The extension is matched in either case and counts from the last dot, as "a.b.sh" shows. A
    // dot in the directory part is no extension: "dir.c/README" gets "# ", as do a name without an
    // extension, one ending in a dot and the empty name.
    struct {
        const char *name, *leader;
    } cases[] = {
        {"x.c", " * "},         {"X.C", " * "},      {"main.cpp", "//"},  {"a.ASM", "; "},
        {"run.bat", "REM "},    {"f.f", "C     "},   {"f.for", "C     "}, {"doc.me", "\\\" "},
        {"doc.ms", "\\\" "},    {"p.red", "% "},     {"y.yr", " * "},     {"x.fmt", "*"},
        {"Makefile", "# "},     {"x.txt", ""},       {"x.", "# "},        {"a.b.sh", "# "},
        {"dir.c/README", "# "}, {"src\\x.h", " * "}, {"", "# "},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(comment_leader(c.name), c.leader) << c.name;
}

} // namespace
