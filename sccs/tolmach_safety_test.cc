// tolmach on a tree that another user controls: links planted in it are
// not followed, its configuration is not obeyed, and nothing in it can
// hold the run.  Making a file of another user needs root; those cases
// are skipped (with the reason) otherwise.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

constexpr uid_t kOther = 65534; // nobody
const std::string kRefused = ": symbolic link owned by another user than its target; not followed\n";

const std::string kGood =
    with_checksum(sccs_text("^Ah0\n^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac one\n^Ae\n"
                            "^Au\n^AU\n^At\n^AT\n^AI 1\na\n^AE 1\n"));

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void own(const std::string &path, uid_t owner)
{
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
}

// tolmach with a time limit, so that a hang fails the test.
run_result run_limited(const std::string &dir, const std::string &args)
{
    return run_tolmach(dir, split_words(args), 30);
}

// A run in dir with a time limit, without the variables that move archives
// and with no system configuration file.
run_options limited_in(const std::string &dir)
{
    run_options o = in_dir(dir);
    o.env = environment_without({"RCSPATH", "RCSDIR", "ROOTDIR"}, {"ROOTDIR=/nonexistent"});
    o.timeout_seconds = 30;
    return o;
}

// The archive directory may be a link: the user's own, or one whose owner
// also owns the directory it leads to.  A link of another user towards a
// directory that is not theirs is refused for every file, each reported.
TEST(TolmachSafety, ArchiveDirectoryLinks)
{
    const uid_t me = geteuid();
    struct {
        const char *what;
        uid_t link_owner, target_owner;
        bool followed;
    } cases[] = {
        {"own link rcs -> RCS", me, me, true},
        {"link and directory of one other user", kOther, kOther, true},
        {"another user's link to my directory", kOther, me, false},
    };
    for (const auto &c : cases) {
        if ((c.link_owner == kOther || c.target_owner == kOther) && me != 0) {
            std::printf("skipped \"%s\": making a file of another user needs root\n", c.what);
            continue;
        }
        scratch_dir dir;
        ASSERT_EQ(mkdir((dir / "RCS").c_str(), 0755), 0);
        ASSERT_EQ(symlink("RCS", (dir / "rcs").c_str()), 0);
        own(dir / "RCS", c.target_owner);
        own(dir / "rcs", c.link_owner);
        ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
        write_file(dir / "s.a.c", kGood);
        write_file(dir / "sub/s.b.c", kGood);
        run_result r = run_limited(dir.path(), "-O s.a.c sub/s.b.c");
        EXPECT_EQ(exists(dir / "RCS/a.c"), c.followed) << c.what;
        EXPECT_EQ(exists(dir / "RCS/b.c"), c.followed) << c.what;
        EXPECT_EQ(r.status, c.followed ? 0 : 1) << c.what;
        std::string refused;
        for (const char *name : {"a.c", "b.c"})
            refused += "tolmach: ./rcs" + kRefused + "tolmach: unable to open output file " + name +
                ": Permission denied\n";
        EXPECT_EQ(r.err, c.followed ? "" : refused) << c.what;
    }
}

// A history or a list file named on the command line that is another
// user's link to a file not theirs is not read; a list may be a pipe.
TEST(TolmachSafety, PlantedInputLinksAreRefusedPipesServe)
{
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    run_options o = limited_in(dir.path());
    o.input = "s.a.c\n";
    run_result piped = run_program({TOLMACH_PATH, "-O", "-F/dev/stdin"}, o);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(exists(dir / "rcs/a.c"));
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link of another user needs root";

    write_file(dir / "s.secret", kGood);
    write_file(dir / "names", "s.secret\n");
    ASSERT_EQ(symlink("s.secret", (dir / "s.planted").c_str()), 0);
    ASSERT_EQ(symlink("names", (dir / "list").c_str()), 0);
    own(dir / "s.planted", kOther);
    own(dir / "list", kOther);
    run_result r = run_limited(dir.path(), "-O -Flist s.planted");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tolmach: list" + kRefused + "tolmach: s.planted" + kRefused);
    EXPECT_FALSE(exists(dir / "rcs/planted"));
    EXPECT_FALSE(exists(dir / "rcs/secret"));
}

// An unprivileged user's own tree converts as before: the system's link
// /dev/stdin (root's, towards the user's pipe) serves as a list file, and
// the user's own rcs -> RCS link and rcs.rc are followed and read.
TEST(TolmachSafety, UnprivilegedUserKeepsOwnLinksAndConfiguration)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    write_file(dir / "rcs.rc", "nowriteprotect\n");
    ASSERT_EQ(mkdir((dir / "RCS").c_str(), 0755), 0);
    ASSERT_EQ(symlink("RCS", (dir / "rcs").c_str()), 0);
    ASSERT_TRUE(rcs_testing::give_tree(dir.path(), 65534, 65534));
    ASSERT_TRUE(rcs_testing::set_mode(dir.path(), 0755));
    // The pipe is made by the second user too, so that it may open it again.
    run_result r = run_program({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                                "printf 's.a.c\\n' | \"$0\" -F/dev/stdin", TOLMACH_PATH},
                               limited_in(dir.path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    struct stat st;
    ASSERT_EQ(stat((dir / "RCS/a.c").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_NE(st.st_mode & 0200, 0u) << "rcs.rc was not read";
}

// A configuration file that is a FIFO or a device is passed over with a
// warning instead of holding the run; so is a local one of another user.
// One named with -Y is refused as a missing one is, before anything is
// converted.
TEST(TolmachSafety, UntrustedConfigurationIsNotRead)
{
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    ASSERT_EQ(mkdir((dir / "rcs").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir / "rcs.rc").c_str(), 0644), 0);
    run_result r = run_limited(dir.path(), "-Y/dev/zero s.a.c");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err,
              "tolmach: Could not open config. file specified with -Y: Invalid argument\ntolmach aborted\n");
    ASSERT_FALSE(file_exists(dir / "rcs/a.c"));
    r = run_limited(dir.path(), "s.a.c");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "tolmach warning: configuration file \"rcs.rc\" not read: not a regular file\n");
    if (geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root";

    // Another user's rcs.rc would turn protection off and send the
    // archive elsewhere.
    ASSERT_EQ(unlink((dir / "rcs.rc").c_str()), 0);
    ASSERT_EQ(unlink((dir / "rcs/a.c").c_str()), 0);
    write_file(dir / "rcs.rc", "nowriteprotect\nrcspath=elsewhere/%f\n");
    own(dir / "rcs.rc", kOther);
    r = run_limited(dir.path(), "s.a.c");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "tolmach warning: configuration file \"rcs.rc\" not read: owned by another user\n");
    struct stat st;
    ASSERT_EQ(stat((dir / "rcs/a.c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
}

// A list file names what root converts: where another user made it first
// (a list in /tmp), or may write it, it is refused with a warning naming
// it, and the names in it are not converted.
TEST(TolmachSafety, ListFilesAreTrustedAsConfigurationFiles)
{
    struct {
        const char *what;
        mode_t mode;
        uid_t owner;
        const char *why; // nullptr: read
    } cases[] = {
        {"own list", 0644, geteuid(), nullptr},
        {"writable by the group", 0664, geteuid(), "writable by others"},
        {"another user's list", 0644, kOther, "owned by another user"},
    };
    for (const auto &c : cases) {
        if (c.owner != geteuid() && geteuid() != 0) {
            std::printf("skipped \"%s\": making a file of another user needs root\n", c.what);
            continue;
        }
        scratch_dir dir;
        write_file(dir / "s.a.c", kGood);
        write_file(dir / "s.b.c", kGood);
        ASSERT_EQ(mkdir((dir / "rcs").c_str(), 0755), 0);
        write_file(dir / "names", "s.a.c\n");
        ASSERT_EQ(chmod((dir / "names").c_str(), c.mode), 0);
        own(dir / "names", c.owner);
        run_result r = run_limited(dir.path(), "-O -Fnames s.b.c");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err,
                  c.why ? "tolmach warning: list file names not read: " + std::string(c.why) + "\n" : "")
            << c.what;
        EXPECT_EQ(exists(dir / "rcs/a.c"), c.why == nullptr) << c.what;
        EXPECT_TRUE(exists(dir / "rcs/b.c")) << c.what;
    }
}

// A directory the user may not write: the messages say why no archive
// could be placed, whether the rcs directory is missing or there.
TEST(TolmachSafety, UnwritableDirectoryGivesTheReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running as a second user needs root";
    scratch_dir dir;
    write_file(dir / "s.a.c", kGood);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const char *expected = "tolmach: Can't find RCS directory for a.c: Permission denied\n"
                           "tolmach: unable to open output file a.c: Permission denied\n";
    for (bool rcs_there : {false, true}) {
        if (rcs_there) {
            ASSERT_EQ(mkdir((dir / "rcs").c_str(), 0755), 0);
        }
        run_result r = run_program(
            {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", TOLMACH_PATH, "s.a.c"},
            limited_in(dir.path()));
        EXPECT_EQ(r.status, 1) << rcs_there;
        EXPECT_EQ(r.err, expected) << rcs_there;
    }
}

} // namespace

namespace {

// A tree extracted by root owns its planted links as root: links that lead
// out of the tree (a directory on the way to the histories, the archive
// directory) are not followed, however they are owned, and nothing outside
// is read or written.  Named by their real directories, the same
// conversions run.
TEST(TolmachSafety, LinksOutOfARootOwnedTreeAreNotFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a tree owned by root needs root";
    scratch_dir dir, private_dir, elsewhere;
    write_file(private_dir / "s.secret.c", kGood);
    ASSERT_TRUE(set_mode(private_dir.path(), 0700));
    ASSERT_TRUE(make_link(private_dir.path(), dir / "SCCS"));
    write_file(dir / "s.a.c", kGood);
    ASSERT_TRUE(make_link(elsewhere.path(), dir / "rcs"));
    run_result r = run_limited(dir.path(), "SCCS/s.secret.c s.a.c");
    EXPECT_EQ(r.status, 1);
    const std::string leaves = ": symbolic link leads out of the current directory; not followed\n";
    EXPECT_EQ(r.err,
              "tolmach: SCCS/s.secret.c" + leaves + "tolmach: ./rcs" + leaves +
                  "tolmach: unable to open output file a.c: Permission denied\n");
    EXPECT_TRUE(list_dir(elsewhere.path()).empty());

    // The real directories named: the history by its own name, the
    // archives by the archive path.
    run_options o = limited_in(dir.path());
    o.env->push_back("RCSPATH=" + elsewhere.path() + "/%f");
    r = run_program({TOLMACH_PATH, private_dir / "s.secret.c", "s.a.c"}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(list_dir(elsewhere.path()), (std::vector<std::string> {"a.c", "secret.c"}));
}

// A history named with backslashes is read as the name it has: as a path
// (s.x/../../../outside/s.secret) it would reach a history outside the
// tree.  So when the shell lists it, and when a directory is named.  A name
// of no file is still taken in DOS spelling.
TEST(TolmachSafety, BackslashNamesAreTakenLiterallyFirst)
{
    const std::string secret =
        with_checksum(sccs_text("^Ah0\n^As\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac one\n^Ae\n"
                                "^Au\n^AU\n^At\n^AT\n^AI 1\nsecret\n^AE 1\n"));
    const std::string planted = "s.x\\..\\..\\..\\outside\\s.secret";
    for (const char *named : {"literal", "directory"}) {
        scratch_dir dir;
        ASSERT_EQ(mkdir((dir / "outside").c_str(), 0700), 0);
        write_file(dir / "outside/s.secret", secret);
        ASSERT_EQ(mkdir((dir / "tree").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir / "tree/SCCS").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir / "tree/SCCS/s.x").c_str(), 0755), 0);
        write_file(dir / ("tree/SCCS/" + planted), kGood);
        write_file(dir / "tree/SCCS/s.b", kGood);
        std::vector<std::string> args = {"-O"};
        if (std::string(named) == "literal")
            args.insert(args.end(), {"SCCS/" + planted, "SCCS\\s.b"});
        else
            args.push_back("SCCS");
        run_result r = run_tolmach(dir / "tree", args, 30);
        EXPECT_EQ(r.status, 0) << named << ": " << r.err;
        const std::string archive = dir / ("tree/rcs/" + planted.substr(2));
        ASSERT_TRUE(exists(archive)) << named << ": " << r.err;
        EXPECT_EQ(read_file(archive).find("secret"), std::string::npos) << named;
        EXPECT_NE(read_file(archive).find("@a\n@"), std::string::npos) << named;
        EXPECT_TRUE(exists(dir / "tree/rcs/b")) << named;
        EXPECT_FALSE(exists(dir / "tree/rcs/secret")) << named;
    }
}

// A name with a line feed in it, passed NUL-ended as find -print0 lists
// it, is one name: it converts under that name, and the message that names
// it stays on one line.
TEST(TolmachSafety, NewlineNamesStayWhole)
{
    scratch_dir dir;
    write_file(dir / "s.a\ntolmach: forged", kGood);
    write_file(dir / "s.a", kGood);
    write_file(dir / "names", std::string("s.a\ntolmach: forged\0", 20));
    ASSERT_EQ(mkdir((dir / "rcs").c_str(), 0755), 0);
    run_result r = run_limited(dir.path(), "-O -v -Fnames");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(dir / "rcs/a\ntolmach: forged"));
    EXPECT_FALSE(exists(dir / "rcs/a"));
    EXPECT_NE(r.err.find("input file is s.a\\012tolmach: forged\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\ntolmach: forged"), std::string::npos) << r.err;
}

} // namespace

namespace {

// A FIFO or a device in the place of an existing archive is neither opened
// nor waited for: the file is refused with the reason, the run goes on.
TEST(TolmachSafety, NoRegularFileInTheArchivesPlaceIsRefusedUnopened)
{
    scratch_dir dir;
    for (const char *name : {"s.a.c", "s.b.c", "s.c.c"})
        write_file(dir / name, kGood);
    ASSERT_TRUE(make_dirs(dir / "rcs"));
    ASSERT_EQ(mkfifo((dir / "rcs/a.c").c_str(), 0644), 0);
    std::string inputs = "s.a.c s.c.c";
    std::string err = "tolmach: Can't open existing ./rcs/a.c: not a regular file\n"
                      "tolmach: unable to open output file a.c: Invalid argument\n";
    if (geteuid() == 0) {
        // A device like /dev/null: opening one may do anything at all.
        ASSERT_EQ(mknod((dir / "rcs/b.c").c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
        inputs = "s.a.c s.b.c s.c.c";
        err += "tolmach: Can't open existing ./rcs/b.c: not a regular file\n"
               "tolmach: unable to open output file b.c: Invalid argument\n";
    }
    run_result r = run_limited(dir.path(), inputs);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, err);
    EXPECT_TRUE(exists(dir / "rcs/c.c"));
}

} // namespace
