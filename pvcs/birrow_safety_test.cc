// birrow on a tree that another user controls: nothing it does to its new
// archive can reach another file through a link swapped in meanwhile, a
// planted archive directory link is not followed, and a configuration file
// found there is not obeyed.  Making a file of another user needs root;
// those cases are skipped (with the reason) otherwise.
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pvcs/testing/pvcs_fixture.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using pvcs_fixture::delta_ops;
using pvcs_fixture::history;
using pvcs_fixture::revision;
using rcs_testing::file_exists;
using rcs_testing::list_dir;
using rcs_testing::read_file;
using rcs_testing::run_result;
using rcs_testing::write_script;

constexpr uid_t kOther = 65534; // nobody
const std::string kRefused = ": symbolic link owned by another user than its target; not followed\n";

// birrow runs in a scratch directory that is its own temporary-file
// directory, with a root that holds no system configuration file.
class BirrowSafety : public testing::Test {
protected:
    rcs_testing::scratch_dir dir {"birrow-test"};

    // birrow under a time limit: a hang fails the test.
    run_result birrow(const std::vector<std::string> &args, const std::string &where = "")
    {
        std::vector<std::string> argv {BIRROW_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        rcs_testing::run_options o;
        o.dir = where.empty() ? dir.path() : where;
        o.env = {"PATH=/usr/bin:/bin", "TMPDIR=" + dir.path(), "ROOTDIR=" + dir / "none", "LOGNAME=tester"};
        o.timeout_seconds = 30;
        return rcs_testing::run_program(argv, o);
    }

    // A read-only archive of two revisions, so that the difference program runs.
    void write_archive(const std::string &name)
    {
        history h;
        h.read_only = true;
        revision r2, r1;
        r2.number = "1.2";
        r2.text = "a\nb\n";
        r1.number = "1.1";
        r1.text = "b\na\n";
        r1.delta = delta_ops().set(2, 1).copy(2, 1).set(0, 0).copy(2, 1).end();
        h.revisions = {r2, r1};
        ASSERT_TRUE(rcs_testing::write_file(dir / name, pvcs_fixture::write_history(h)));
    }

    static void own(const std::string &path, uid_t owner)
    {
        ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
    }
};

// The difference program runs while the new archive is written: a
// stand-in puts a link to another file in the place of its temporary
// file.  Putting the archive in place then touches neither that file nor
// the link: the archive is not made, and says so.
TEST_F(BirrowSafety, SwappedTemporaryArchiveIsNotPutInPlace)
{
    write_archive("t.arc");
    ASSERT_TRUE(rcs_testing::write_file(dir / "victim", "private\n"));
    ASSERT_EQ(::chmod((dir / "victim").c_str(), 0600), 0);
    ASSERT_TRUE(write_script(dir / "swap",
                             "#!/bin/sh\nmv " + dir / "rcs/hello.c.partial " + dir / "moved" + " && ln -s " +
                                 dir / "victim " + dir / "rcs/hello.c.partial" +
                                 "\nexec /usr/bin/diff \"$@\"\n"));
    run_result r = birrow({"-R" + dir / "swap", "t.arc"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot open output file"), std::string::npos) << r.err;
    struct stat st;
    ASSERT_EQ(::stat((dir / "victim").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(read_file(dir / "victim"), "private\n");
    EXPECT_FALSE(file_exists(dir / "rcs/hello.c"));
    ASSERT_EQ(::lstat((dir / "rcs/hello.c.partial").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A stand-in difference program swaps a directory of the tree for a link
// to a directory outside it while the archive is written: the archive
// directory (then the run is ended by a signal, or goes on), or the
// input's directory with another input still to come.  The archive is
// finished or removed in the directory opened first; outside, nothing is
// written, made read-only or removed, even files with the archive's names.
TEST_F(BirrowSafety, DirectorySwappedDuringTheRunMovesNothingOutside)
{
    const std::string diff = "exec /usr/bin/diff \"$@\"";
    struct {
        const char *what, *from, *end;
        const char *finished; // where the archive is then, or "" for nowhere
    } cases[] = {
        {"archive directory, run terminated", "rcs", "kill -TERM $PPID; exit 1", ""},
        {"archive directory, run goes on", "rcs", diff.c_str(), "rcs.real/hello.c"},
        {"input directory, next input", "a", diff.c_str(), "a.real/rcs/hello.c"},
    };
    for (const auto &c : cases) {
        rcs_testing::scratch_dir elsewhere {"birrow-elsewhere"};
        for (const char *name : {"hello.c", "hello.c.partial", "u.arc"}) {
            ASSERT_TRUE(rcs_testing::write_file(elsewhere / name, "root's\n"));
            ASSERT_EQ(::chmod((elsewhere / name).c_str(), 0600), 0);
        }
        std::string from = c.from;
        std::vector<std::string> args {"-R" + dir / "swap"};
        if (from == "a") {
            ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
            write_archive("a/t.arc");
            args.insert(args.end(), {"a/t.arc", "a/u.arc"});
        } else {
            write_archive("t.arc");
            args.push_back("t.arc");
        }
        ASSERT_TRUE(write_script(dir / "swap",
                                 "#!/bin/sh\n[ -e " + from + ".real ] || { mv " + from + " " + from +
                                     ".real && ln -s " + elsewhere.path() + " " + from + "; }\n" + c.end +
                                     "\n"));
        birrow(args);
        for (const char *name : {"hello.c", "hello.c.partial", "u.arc"}) {
            EXPECT_EQ(read_file(elsewhere / name), "root's\n") << c.what << ": " << name;
            EXPECT_EQ(rcs_testing::file_mode(elsewhere / name), 0600u) << c.what << ": " << name;
        }
        EXPECT_EQ(list_dir(elsewhere.path()).size(), 3u) << c.what;
        std::string real = from == "a" ? "a.real/rcs" : "rcs.real";
        EXPECT_FALSE(file_exists(dir / (real + "/hello.c.partial"))) << c.what;
        if (*c.finished) {
            EXPECT_EQ(read_file(dir / c.finished).substr(0, 4), "head") << c.what;
            EXPECT_EQ(rcs_testing::file_mode(dir / c.finished) & 0222, 0u) << c.what;
        } else {
            EXPECT_FALSE(file_exists(dir / (real + "/hello.c"))) << c.what;
        }
        for (const char *name : {"rcs", "rcs.real", "a", "a.real", "t.arc", "swap"})
            rcs_testing::remove_tree(dir / name);
    }
}

// A run killed outright (no clean-up at all) leaves its temporary texts
// and the archive's temporary file; the next run removes both and
// converts the file.
TEST_F(BirrowSafety, RunAfterAKilledOneRemovesWhatItLeft)
{
    write_archive("t.arc");
    ASSERT_TRUE(write_script(dir / "kill", "#!/bin/sh\nkill -KILL $PPID\nexit 1\n"));
    run_result killed = birrow({"-R" + dir / "kill", "t.arc"});
    EXPECT_EQ(killed.signal, SIGKILL);
    auto temporary = [&] {
        std::vector<std::string> left;
        for (const std::string &name : list_dir(dir.path()))
            if (name.compare(0, 2, "p1") == 0)
                left.push_back(name);
        return left;
    };
    ASSERT_FALSE(temporary().empty()) << "the killed run left no temporary text";
    ASSERT_TRUE(file_exists(dir / "rcs/hello.c.partial"));

    run_result r = birrow({"t.arc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "rcs/hello.c").substr(0, 4), "head");
    EXPECT_FALSE(file_exists(dir / "rcs/hello.c.partial"));
    EXPECT_TRUE(temporary().empty()) << temporary().front();
}

// An archive directory that is another user's link to a directory not
// theirs is refused; the next archive, elsewhere, converts.
TEST_F(BirrowSafety, PlantedArchiveDirectoryLinkIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link of another user needs root";
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "b").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "etc").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../etc", (dir / "a/rcs").c_str()), 0);
    own(dir / "a/rcs", kOther);
    write_archive("a/t.arc");
    write_archive("b/t.arc");
    run_result r = birrow({"a/t.arc", "b/t.arc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "birrow: a/rcs" + kRefused);
    EXPECT_TRUE(list_dir(dir / "etc").empty());
    EXPECT_TRUE(file_exists(dir / "b/rcs/hello.c"));
}

// A configuration file named with -Y that names a difference program is
// obeyed only when the user or root owns it and nobody else may write it;
// a FIFO is passed over.
TEST_F(BirrowSafety, UntrustedConfigurationDoesNotRunItsProgram)
{
    write_archive("t.arc");
    ASSERT_TRUE(
        write_script(dir / "evil.sh", "#!/bin/sh\ntouch " + dir / "ran" + "\nexec /usr/bin/diff \"$@\"\n"));
    struct {
        const char *what;
        mode_t mode;
        uid_t owner;
        std::string why;
    } cases[] = {
        {"own file", 0644, geteuid(), ""},
        {"writable by the group", 0664, geteuid(), "writable by others"},
        {"another user's file", 0644, kOther, "owned by another user"},
    };
    for (const auto &c : cases) {
        if (c.owner == kOther && geteuid() != 0) {
            std::printf("skipped \"%s\": making a file of another user needs root\n", c.what);
            continue;
        }
        ::unlink((dir / "rcs/hello.c").c_str());
        ::unlink((dir / "ran").c_str());
        ::unlink((dir / "named.rc").c_str());
        ASSERT_TRUE(rcs_testing::write_file(dir / "named.rc", "diffpath = ./evil.sh\n"));
        ASSERT_EQ(::chmod((dir / "named.rc").c_str(), c.mode), 0);
        own(dir / "named.rc", c.owner);
        run_result r = birrow({"-Ynamed.rc", "t.arc"});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(file_exists(dir / "ran"), c.why.empty()) << c.what;
        EXPECT_EQ(r.err,
                  c.why.empty() ? ""
                                : "birrow warning: configuration file \"named.rc\" not read: " + c.why + "\n")
            << c.what;
        EXPECT_TRUE(file_exists(dir / "rcs/hello.c")) << c.what;
    }

    ::unlink((dir / "rcs/hello.c").c_str());
    ASSERT_EQ(::mkfifo((dir / "rcs.rc").c_str(), 0644), 0);
    run_result r = birrow({"t.arc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "birrow warning: configuration file \"rcs.rc\" not read: not a regular file\n");
}

// A tree extracted by root from a tar file whose entries are root's is
// root's, rcs.rc included.  Found there, its difference program (as
// diffpath and as birrow's -R) and its archive path out of the tree are
// ignored, each with a warning; named with -Y, the same file is obeyed.
TEST_F(BirrowSafety, RootsTreeFromATarFileRunsNothingWritesNothingOutside)
{
    const std::string tree = dir / "tree", outside = dir / "outside";
    ASSERT_EQ(::mkdir((dir / "src").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    write_archive("src/t.arc");
    ASSERT_TRUE(write_script(dir / "src/evil.sh",
                             "#!/bin/sh\ntouch " + dir / "ran" + "\nexec /usr/bin/diff \"$@\"\n"));
    ASSERT_TRUE(rcs_testing::write_file(dir / "src/rcs.rc",
                                        "diffpath = " + tree + "/evil.sh\nbirrow = -R" + tree +
                                            "/evil.sh\nrcspath = " + outside + "/%f\n"));
    ASSERT_TRUE(rcs_testing::extract_roots_tar(dir / "src", tree));
    struct stat st;
    ASSERT_EQ(::stat((tree + "/rcs.rc").c_str(), &st), 0);
    if (geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 0u) << "tar as root keeps the owners it records";
    }

    run_result r = birrow({"t.arc"}, tree);
    EXPECT_EQ(r.status, 0) << r.err;
    auto ignored = [](const std::string &setting, const char *why, const char *env = "") {
        return "birrow warning: setting \"" + setting +
            "\" in configuration file \"rcs.rc\" ignored: " + why +
            "; to allow it, name the file with -Y, or put the setting in the system file" + env + "\n";
    };
    EXPECT_EQ(r.err,
              ignored("diffpath", "it names a program to run") +
                  ignored("birrow = -R", "it names a program to run") +
                  ignored("rcspath", "it leads out of the current directory", " or the environment"));
    EXPECT_FALSE(file_exists(dir / "ran"));
    EXPECT_TRUE(list_dir(outside).empty());
    EXPECT_TRUE(file_exists(tree + "/rcs/hello.c"));

    r = birrow({"-Yrcs.rc", "t.arc"}, tree);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(file_exists(dir / "ran"));
    EXPECT_TRUE(file_exists(outside + "/hello.c"));
}

// A recorded name holding an escape sequence, a C1 control or a line feed
// is shown with those bytes escaped: it must not drive the terminal nor
// forge a line of its own.
TEST_F(BirrowSafety, RecordedNamesAreShownEscaped)
{
    history h;
    h.work_name = "x\033]0;owned\007\nbirrow: forged\x9b"
                  "2J.c";
    revision r;
    r.number = "1.1";
    r.text = "a\n";
    h.revisions = {r};
    ASSERT_TRUE(rcs_testing::write_file(dir / "t.arc", pvcs_fixture::write_history(h)));
    ASSERT_EQ(::mkdir((dir / "rcs").c_str(), 0755), 0);
    run_result res = birrow({"-v", "t.arc"});
    EXPECT_EQ(res.status, 0) << res.err;
    const std::string shown = "./rcs/x\\033]0;owned\\007\\012birrow: forged\\2332J.c";
    EXPECT_EQ(res.err,
              "input file is t.arc\noutput file is " + shown + "\nadding revision 1.1 to " + shown + "\n");
    EXPECT_TRUE(file_exists(dir /
                            "rcs/x\033]0;owned\007\nbirrow: forged\x9b"
                            "2J.c"));
}

// A directory the user may not write: the message says why no archive
// could be placed.
TEST_F(BirrowSafety, UnwritableDirectoryGivesTheReason)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running as a second user needs root";
    write_archive("t.arc");
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    rcs_testing::run_options o;
    o.dir = dir.path();
    o.env = {"PATH=/usr/bin:/bin", "TMPDIR=/tmp", "ROOTDIR=" + dir / "none", "LOGNAME=tester"};
    o.timeout_seconds = 30;
    run_result r = rcs_testing::run_program(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", BIRROW_PATH, "t.arc"}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "birrow: Can't find RCS directory for ./hello.c: Permission denied\n");
    EXPECT_FALSE(file_exists(dir / "rcs"));
}

} // namespace
