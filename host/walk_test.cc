#include "host/link.h"
#include "host/walk.h"
#include "testing/files.h"
#include "testing/scratch_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr uid_t kOther = 65534; // nobody

// A tree (the current directory while the test runs) and a place outside.
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir(tree_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(outside_.c_str(), 0755), 0);
        ASSERT_TRUE(rcs_testing::write_file(outside_ + "/secret", "root's\n"));
        ASSERT_EQ(mkdir((tree_ + "/dir").c_str(), 0755), 0);
        ASSERT_TRUE(rcs_testing::write_file(tree_ + "/dir/file", "tree's\n"));
        old_ = open(".", O_PATH | O_DIRECTORY);
        ASSERT_EQ(chdir(tree_.c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(fchdir(old_), 0);
        close(old_);
    }
    void link(const std::string &target, const std::string &name, uid_t owner)
    {
        ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
        ASSERT_EQ(lchown(name.c_str(), owner, owner), 0);
    }
    // Opens name for reading: the descriptor's bytes, or "refused" / "error".
    std::string read(const std::string &name)
    {
        bool refused = false;
        int fd = host_walk_open(name.c_str(), O_RDONLY, host_want::kRegular, &refused);
        if (fd < 0)
            return refused ? "refused" : "error";
        char buf[64];
        ssize_t n = ::read(fd, buf, sizeof buf);
        close(fd);
        return std::string(buf, n > 0 ? std::size_t(n) : 0);
    }

    rcs_testing::scratch_dir scratch_ {"walktest"};
    std::string tree_ = scratch_ / "tree";
    std::string outside_ = scratch_ / "outside";
    int old_ = -1;
};

// Links inside the tree, on the way or last, by owner and by where their
// targets lead.  Root follows no link out of the tree, not even its own.
TEST_F(WalkTest, LinkRuleAtEveryComponent)
{
    const uid_t me = geteuid();
    const bool root = me == 0;
    struct {
        const char *what, *target, *name;
        uid_t owner;
        bool followed;
    } cases[] = {
        {"own link inside", "dir", "in", me, true},
        {"own link out (absolute)", "", "out-abs", me, !root},
        {"own link out (..)", "../outside", "out-up", me, !root},
        {"root's link out", "", "root-out", 0, false},
        {"other's link to other's", "dir", "theirs", kOther, false},
        {"other's link out", "", "other-out", kOther, false},
    };
    for (const auto &c : cases) {
        if (c.owner != me && !root) {
            std::printf("skipped \"%s\": making a link of another user needs root\n", c.what);
            continue;
        }
        std::string target = *c.target ? c.target : outside_;
        link(target, c.name, c.owner);
        bool out = target != "dir";
        std::string leaf = std::string(c.name) + (out ? "/secret" : "/file");
        std::string expected = c.followed ? (out ? "root's\n" : "tree's\n") : "refused";
        EXPECT_EQ(read(leaf), expected) << c.what << ": on the way";
        // The same link as the last component, to a file.
        std::string last = std::string(c.name) + ".last";
        link(target + (out ? "/secret" : "/file"), last, c.owner);
        EXPECT_EQ(read(last), expected) << c.what << ": last";
    }
    // Another user's link to a directory of that user is followed.
    if (root) {
        ASSERT_EQ(chown("dir", kOther, kOther), 0);
        EXPECT_EQ(read("theirs/file"), "tree's\n");
        EXPECT_EQ(read("../tree/in/file"), "tree's\n") << "the name's own .. is the user's";
    }
}

// A planted directory link on the way is refused whatever the last
// component is, and nothing is created through it.
TEST_F(WalkTest, PlantedDirectoryLinkOnTheWay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link of another user needs root";
    link(outside_, "SCCS", kOther);
    bool refused = false;
    EXPECT_EQ(host_walk_open("SCCS/secret", O_RDONLY, host_want::kRegular, &refused), -1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(errno, EACCES);
    EXPECT_STREQ(host_link_refusal(), kHostLinkLeaves);
    EXPECT_EQ(host_walk_open("SCCS/new", O_WRONLY | O_CREAT | O_EXCL, host_want::kAny, &refused), -1);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(rcs_testing::file_exists(outside_ + "/new"));
    std::string base;
    EXPECT_FALSE(host_walk_parent("SCCS/new", &base, &refused).valid());
    EXPECT_TRUE(refused);
}

// Another user's link outside the tree leads only to what that user owns,
// also when its target goes through the kernel's own links (the process's
// root directory, an open descriptor), which the kernel follows itself.
TEST_F(WalkTest, OthersLinkThroughTheProcessFileSystem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making a link of another user needs root";
    link("/proc/self/root", outside_ + "/root", kOther);
    EXPECT_EQ(read(outside_ + "/root" + outside_ + "/secret"), "refused");
    int secret = open((outside_ + "/secret").c_str(), O_RDONLY);
    ASSERT_GE(secret, 0);
    link("/proc/self/fd/" + std::to_string(secret), outside_ + "/fd", kOther);
    EXPECT_EQ(read(outside_ + "/fd"), "refused");
    close(secret);
}

// Where a regular file is wanted, a FIFO, a device and a directory are
// refused without being opened; a pipe behind /dev/stdin serves where
// any kind will do.
TEST_F(WalkTest, OnlyRegularFilesWhereWanted)
{
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    bool refused = false;
    // No O_NONBLOCK: a FIFO opened by mistake would hold the test.
    EXPECT_EQ(host_walk_open("fifo", O_RDONLY, host_want::kRegular, &refused), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(host_walk_open("/dev/null", O_RDONLY, host_want::kRegular, &refused), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(host_walk_open("dir", O_RDONLY, host_want::kRegular, &refused), -1);
    EXPECT_EQ(errno, EISDIR);
    link("/dev/null", "null", geteuid());
    EXPECT_EQ(host_walk_open("null", O_RDONLY | O_NONBLOCK, host_want::kRegular, &refused), -1);

    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    int saved = dup(0);
    ASSERT_EQ(dup2(pipe_fds[0], 0), 0);
    ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
    int fd = host_walk_open("/dev/stdin", O_RDONLY, host_want::kAny, &refused);
    dup2(saved, 0);
    close(saved);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    char c = 0;
    EXPECT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, 'x');
    for (int d : {fd, pipe_fds[0], pipe_fds[1]})
        close(d);
}

// A directory once opened stays the one used: swapping the name for a
// link (or another directory) afterwards moves nothing; creation never
// goes through a link, and a dangling link is not made into a file.
TEST_F(WalkTest, OpenDirectoryStaysPut)
{
    bool refused = false;
    host_dir dir = host_walk_dir("dir", &refused);
    ASSERT_TRUE(dir.valid());
    ASSERT_EQ(rename("dir", "moved"), 0);
    ASSERT_EQ(symlink(outside_.c_str(), "dir"), 0);
    int fd = host_walk_open_in(dir, "new", O_WRONLY | O_CREAT | O_EXCL, host_want::kAny, &refused, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(rcs_testing::file_exists("moved/new"));
    EXPECT_FALSE(rcs_testing::file_exists(outside_ + "/new"));

    ASSERT_EQ(symlink((outside_ + "/made").c_str(), "moved/dangling"), 0);
    EXPECT_EQ(host_walk_open_in(dir, "dangling", O_WRONLY | O_CREAT, host_want::kAny, &refused), -1);
    EXPECT_EQ(host_walk_open_in(dir, "dangling", O_WRONLY | O_CREAT | O_EXCL, host_want::kAny, &refused), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(rcs_testing::file_exists(outside_ + "/made"));
}

} // namespace
