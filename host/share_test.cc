#include "host/share.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/sharetestXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ + "/a,v";
        int fd = open(file_.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "head;\n", 6), 6);
        close(fd);
    }
    void TearDown() override
    {
        chmod(file_.c_str(), 0644);
        unlink(file_.c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_, file_;
};

struct ShareCase {
    int first_flags;
    host_share first_share;
    int second_flags;
    host_share second_share;
    bool second_opens;
};

TEST_F(ShareTest, SecondOpenAgainstFirst)
{
    const ShareCase cases[] = {
        {O_RDONLY, HOST_DENY_WRITE, O_RDONLY, HOST_DENY_WRITE, true},
        {O_RDONLY, HOST_DENY_WRITE, O_RDONLY, HOST_DENY_NONE, true},
        {O_RDONLY, HOST_DENY_WRITE, O_RDWR, HOST_DENY_NONE, false},
        {O_RDONLY, HOST_DENY_WRITE, O_RDONLY, HOST_DENY_ALL, false},
        {O_RDONLY, HOST_DENY_ALL, O_RDONLY, HOST_DENY_NONE, false},
        {O_RDONLY, HOST_DENY_ALL, O_RDONLY, HOST_DENY_WRITE, false},
        {O_RDONLY, HOST_DENY_NONE, O_RDONLY, HOST_DENY_ALL, false},
        {O_RDONLY, HOST_DENY_NONE, O_RDONLY, HOST_DENY_WRITE, true},
        {O_RDWR, HOST_DENY_NONE, O_RDONLY, HOST_DENY_WRITE, false},
        {O_RDWR, HOST_DENY_NONE, O_RDWR, HOST_DENY_NONE, true},
        {O_WRONLY, HOST_DENY_NONE, O_RDONLY, HOST_DENY_READ, true},
        {O_RDONLY, HOST_DENY_NONE, O_WRONLY, HOST_DENY_READ, false},
        {O_WRONLY, HOST_DENY_READ, O_RDONLY, HOST_DENY_NONE, false},
        {O_WRONLY, HOST_DENY_READ, O_WRONLY, HOST_DENY_NONE, true},
    };
    for (const ShareCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first_flags << "/" << c.first_share << " then "
                                        << c.second_flags << "/" << c.second_share);
        int a = host_open(file_.c_str(), c.first_flags, c.first_share);
        ASSERT_GE(a, 0);
        errno = 0;
        int b = host_open(file_.c_str(), c.second_flags, c.second_share);
        EXPECT_EQ(b >= 0, c.second_opens);
        if (b < 0)
            EXPECT_EQ(errno, EACCES);
        else
            close(b);
        close(a);
    }
}

TEST_F(ShareTest, ClosingEndsTheSharingMode)
{
    int a = host_open(file_.c_str(), O_RDONLY, HOST_DENY_ALL);
    ASSERT_GE(a, 0);
    EXPECT_LT(host_open(file_.c_str(), O_RDONLY, HOST_DENY_NONE), 0);
    close(a);
    int b = host_open(file_.c_str(), O_RDONLY, HOST_DENY_NONE);
    EXPECT_GE(b, 0);
    close(b);
}

TEST_F(ShareTest, DescriptorsAreNotInherited)
{
    int a = host_open(file_.c_str(), O_RDONLY, HOST_DENY_WRITE);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(fcntl(a, F_GETFD) & FD_CLOEXEC);
    close(a);
}

TEST_F(ShareTest, BackslashesReachTheFileSystemAsSlashes)
{
    std::string dos = dir_ + "\\a,v";
    int a = host_open(dos.c_str(), O_RDONLY, HOST_DENY_WRITE);
    EXPECT_GE(a, 0);
    close(a);
}

TEST_F(ShareTest, TruncationWaitsForTheSharingCheck)
{
    int a = host_open(file_.c_str(), O_RDONLY, HOST_DENY_WRITE);
    ASSERT_GE(a, 0);
    EXPECT_LT(host_open(file_.c_str(), O_WRONLY | O_TRUNC, HOST_DENY_NONE), 0);
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 6);
    close(a);
}

TEST_F(ShareTest, ByteLocksOnReadOnlyDescriptorsExcludeEachOther)
{
    chmod(file_.c_str(), 0444);
    int a = host_open(file_.c_str(), O_RDONLY, HOST_DENY_NONE);
    int b = host_open(file_.c_str(), O_RDONLY, HOST_DENY_NONE);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(host_lock(a, 1, 1), 0);
    EXPECT_EQ(host_lock_query(a, 0, 2), 0) << "own locks do not count";
    errno = 0;
    EXPECT_EQ(host_lock_query(b, 0, 2), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(host_lock(b, 0, 2), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(host_lock(b, 2, 1), 0) << "other bytes stay free";
    EXPECT_EQ(host_unlock(a, 1, 1), 0);
    EXPECT_EQ(host_lock(b, 0, 2), 0);
    close(a);
    close(b);
}

TEST_F(ShareTest, ByteLocksOnWritableDescriptors)
{
    int a = host_open(file_.c_str(), O_RDWR, HOST_DENY_NONE);
    int b = host_open(file_.c_str(), O_RDONLY, HOST_DENY_NONE);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(host_lock(a, 0, 1), 0);
    EXPECT_EQ(host_lock(b, 0, 1), -1);
    EXPECT_EQ(host_lock_query(b, 0, 1), -1);
    close(a);
    EXPECT_EQ(host_lock(b, 0, 1), 0) << "closing drops the lock";
    close(b);
}

TEST_F(ShareTest, ByteLockArgumentsAreChecked)
{
    int a = host_open(file_.c_str(), O_RDONLY, HOST_DENY_NONE);
    ASSERT_GE(a, 0);
    EXPECT_EQ(host_lock(a, 0, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(host_lock(a, -1, 1), -1);
    EXPECT_EQ(host_lock(-1, 0, 1), -1);
    close(a);
}

} // namespace
