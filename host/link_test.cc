/*
 * Exercises the link rule and exclusive creation on real files, in a fresh temporary directory for
 * each test. TheRule builds four owner combinations with make, each as a file and as a directory,
 * and expects the check, the open and the creation to agree. CreateIsExclusive makes one file,
 * then expects the same name and a dangling link to fail with EEXIST.
 */
#include "host/link.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOther = 65534; // nobody

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array.
        char tmpl[] = "/tmp/linktestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // A file (or directory) and a link to it, with the given owners.
    std::string make(const std::string &leaf, bool directory, uid_t target_owner, uid_t link_owner)
    {
        std::string target = dir_ + "/" + leaf + ".target", link = dir_ + "/" + leaf;
        if (directory)
            EXPECT_EQ(mkdir(target.c_str(), 0755), 0);
        else
            close(open(target.c_str(), O_WRONLY | O_CREAT, 0644));
        EXPECT_EQ(symlink(target.c_str(), link.c_str()), 0);
        EXPECT_EQ(lchown(target.c_str(), target_owner, target_owner), 0);
        // lchown changes the link itself; chown would follow it and alter the target's owner
        // instead.
        EXPECT_EQ(lchown(link.c_str(), link_owner, link_owner), 0);
        return link;
    }
    std::string dir_;
};

// A link is followed when the running user (or root) owns it, or when its
// owner owns the target too; plain names and missing names pass.
TEST_F(LinkTest, TheRule)
{
    const uid_t me = geteuid();
    // Run as uid 0, the last row is a link of 65534 to a file of 0: its owner is neither the
    // running user nor root and does not own the target, so it is refused.
    struct {
        const char *leaf;
        uid_t target_owner, link_owner;
        bool followed;
    } cases[] = {
        {"mine", me, me, true},
        {"mine-to-theirs", kOther, me, true},
        {"theirs-to-theirs", kOther, kOther, true},
        {"theirs-to-mine", me, kOther, false},
    };
    for (const auto &c : cases) {
        // An ordinary user runs just the first row; the rows that involve kOther are skipped, not
        // failed.
        if ((c.target_owner != me || c.link_owner != me) && me != 0) {
            std::printf("skipped \"%s\": making a file of another user needs root\n", c.leaf);
            continue;
        }
        for (bool directory : {false, true}) {
            std::string link = make(c.leaf + std::string(directory ? "-dir" : ""), directory,
                                    c.target_owner, c.link_owner);
            EXPECT_EQ(host_may_follow(link.c_str()), c.followed) << link;
            bool refused = false;
            int fd = host_open_following(link.c_str(), O_RDONLY, &refused);
            EXPECT_EQ(fd >= 0, c.followed) << link;
            EXPECT_EQ(refused, !c.followed) << link;
            if (fd >= 0)
                close(fd);
            if (directory) {
                // Here the link is the directory part of the name, so the refusal comes from
                // opening the directory. That open resets refused first, so the value from above
                // does not carry over.
                fd = host_create_exclusive((link + "/new").c_str(), 0644, &refused);
                EXPECT_EQ(fd >= 0, c.followed) << link;
                EXPECT_EQ(refused, !c.followed) << link;
                if (fd < 0)
                    EXPECT_EQ(errno, EACCES) << link;
                else
                    close(fd);
            }
        }
    }
    EXPECT_TRUE(host_may_follow((dir_ + "/none").c_str()));
    EXPECT_TRUE(host_may_follow(dir_.c_str()));
}

// The new file is made exclusively: neither an existing file nor a link
// in its place (even a dangling one) is opened.
TEST_F(LinkTest, CreateIsExclusive)
{
    bool refused = false;
    std::string name = dir_ + "/f";
    int fd = host_create_exclusive(name.c_str(), 0600, &refused);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    // 0600 has no group or other bits, so a umask such as 022 or 077 leaves it whole.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(host_create_exclusive(name.c_str(), 0600, &refused), -1);
    EXPECT_EQ(errno, EEXIST);
    // O_EXCL fails on the link itself although its target is absent; the access check at the end
    // shows that nothing was created through it.
    ASSERT_EQ(symlink((dir_ + "/elsewhere").c_str(), (dir_ + "/dangling").c_str()), 0);
    EXPECT_EQ(host_create_exclusive((dir_ + "/dangling").c_str(), 0600, &refused), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(refused);
    EXPECT_NE(access((dir_ + "/elsewhere").c_str(), F_OK), 0);
}

} // namespace
