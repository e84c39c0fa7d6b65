/*
 * Checks sharing modes and byte locks against a small file that the fixture creates anew for each
 * test. Most tests open it twice in one process, which works because the locks belong to the open
 * and not to the process, so two descriptors conflict as two programs would. The race test forks
 * children instead, and one test holds a plain flock to stand for a foreign program.
 */
#include "host/share.h"
#include "testing/scratch_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = dir_ + "/a,v";
        int fd = open(file_.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "head;\n", 6), 6);
        close(fd);
    }
    // Declared before dir_, whose initializer calls scratch_.path(); members are initialized in
    // the order of declaration.
    rcs_testing::scratch_dir scratch_ {"sharetest"};
    std::string dir_ = scratch_.path(), file_;
};

struct share_case {
    int first_flags;
    host_share first_share;
    int second_flags;
    host_share second_share;
    bool second_opens;
};

TEST_F(ShareTest, SecondOpenAgainstFirst)
{
    // The modes must agree both ways. In the seventh row the first open denies nothing, yet the
    // second is refused because it denies reading while the first holds the reading marker. In the
    // eleventh, a write-only first open holds no reading marker, even where its descriptor was
    // opened for reading too, so denying reads succeeds.
    const share_case cases[] = {
        {O_RDONLY, kHostDenyWrite, O_RDONLY, kHostDenyWrite, true},
        {O_RDONLY, kHostDenyWrite, O_RDONLY, kHostDenyNone, true},
        {O_RDONLY, kHostDenyWrite, O_RDWR, kHostDenyNone, false},
        {O_RDONLY, kHostDenyWrite, O_RDONLY, kHostDenyAll, false},
        {O_RDONLY, kHostDenyAll, O_RDONLY, kHostDenyNone, false},
        {O_RDONLY, kHostDenyAll, O_RDONLY, kHostDenyWrite, false},
        {O_RDONLY, kHostDenyNone, O_RDONLY, kHostDenyAll, false},
        {O_RDONLY, kHostDenyNone, O_RDONLY, kHostDenyWrite, true},
        {O_RDWR, kHostDenyNone, O_RDONLY, kHostDenyWrite, false},
        {O_RDWR, kHostDenyNone, O_RDWR, kHostDenyNone, true},
        {O_WRONLY, kHostDenyNone, O_RDONLY, kHostDenyRead, true},
        {O_RDONLY, kHostDenyNone, O_WRONLY, kHostDenyRead, false},
        {O_WRONLY, kHostDenyRead, O_RDONLY, kHostDenyNone, false},
        {O_WRONLY, kHostDenyRead, O_WRONLY, kHostDenyNone, true},
    };
    for (const share_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first_flags << "/" << c.first_share << " then " << c.second_flags
                                        << "/" << c.second_share);
        int a = host_open(file_.c_str(), c.first_flags, c.first_share);
        ASSERT_GE(a, 0);
        errno = 0;
        int b = host_open(file_.c_str(), c.second_flags, c.second_share);
        EXPECT_EQ(b >= 0, c.second_opens);
        if (b < 0)
            EXPECT_EQ(errno, EBUSY);
        else
            close(b);
        // Drops the first open's markers, so that the next row starts with an unmarked file.
        close(a);
    }
}

TEST_F(ShareTest, ClosingEndsTheSharingMode)
{
    int a = host_open(file_.c_str(), O_RDONLY, kHostDenyAll);
    ASSERT_GE(a, 0);
    EXPECT_LT(host_open(file_.c_str(), O_RDONLY, kHostDenyNone), 0);
    close(a);
    int b = host_open(file_.c_str(), O_RDONLY, kHostDenyNone);
    EXPECT_GE(b, 0);
    close(b);
}

TEST_F(ShareTest, DescriptorsAreNotInherited)
{
    int a = host_open(file_.c_str(), O_RDONLY, kHostDenyWrite);
    ASSERT_GE(a, 0);
    // A copy kept by an executed program would hold the sharing after this process closed its own,
    // as the locks last until the last descriptor of the open is closed.
    EXPECT_TRUE(fcntl(a, F_GETFD) & FD_CLOEXEC);
    close(a);
}

// Names reach the file system as they are: a backslash is no separator.
TEST_F(ShareTest, BackslashesAreOrdinaryCharacters)
{
    // The whole text after the last slash becomes one file name, looked for beside the scratch
    // directory and not in it.
    std::string dos = dir_ + "\\a,v";
    EXPECT_LT(host_open(dos.c_str(), O_RDONLY, kHostDenyWrite), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ShareTest, TruncationWaitsForTheSharingCheck)
{
    int a = host_open(file_.c_str(), O_RDONLY, kHostDenyWrite);
    ASSERT_GE(a, 0);
    EXPECT_LT(host_open(file_.c_str(), O_WRONLY | O_TRUNC, kHostDenyNone), 0);
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    // Still the six bytes written by SetUp: host_open holds O_TRUNC back and truncates only after
    // the sharing is taken.
    EXPECT_EQ(st.st_size, 6);
    close(a);
}

TEST_F(ShareTest, ByteLocksOnReadOnlyDescriptorsExcludeEachOther)
{
    chmod(file_.c_str(), 0444);
    int a = host_open(file_.c_str(), O_RDONLY, kHostDenyNone);
    int b = host_open(file_.c_str(), O_RDONLY, kHostDenyNone);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(host_lock(a, 1, 1), 0);
    EXPECT_EQ(host_lock_query(a, 0, 2), 0) << "own locks do not count";
    errno = 0;
    EXPECT_EQ(host_lock_query(b, 0, 2), -1);
    EXPECT_EQ(errno, EBUSY);
    // The read lock itself can be placed beside the other one; the check after it finds byte 1
    // held by a, and the lock is withdrawn.
    EXPECT_EQ(host_lock(b, 0, 2), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(host_lock(b, 2, 1), 0) << "other bytes stay free";
    EXPECT_EQ(host_unlock(a, 1, 1), 0);
    EXPECT_EQ(host_lock(b, 0, 2), 0);
    close(a);
    close(b);
}

TEST_F(ShareTest, ByteLocksOnWritableDescriptors)
{
    int a = host_open(file_.c_str(), O_RDWR, kHostDenyNone);
    int b = host_open(file_.c_str(), O_RDONLY, kHostDenyNone);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(host_lock(a, 0, 1), 0);
    // Here the first lock is a write lock, so placing the read lock already fails.
    EXPECT_EQ(host_lock(b, 0, 1), -1);
    EXPECT_EQ(host_lock_query(b, 0, 1), -1);
    close(a);
    EXPECT_EQ(host_lock(b, 0, 1), 0) << "closing drops the lock";
    close(b);
}

TEST_F(ShareTest, ByteLockArgumentsAreChecked)
{
    int a = host_open(file_.c_str(), O_RDONLY, kHostDenyNone);
    ASSERT_GE(a, 0);
    // To fcntl a length of 0 means up to the end of any file, which would take in the marker
    // bytes.
    EXPECT_EQ(host_lock(a, 0, 0), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(host_lock(a, -1, 1), -1);
    // The range is valid here, so the refusal comes from fcntl on the bad descriptor.
    EXPECT_EQ(host_lock(-1, 0, 1), -1);
    close(a);
}

// Two programs that open the file at the same moment: each round, two
// children wait at a common start, open with deny-all sharing (and the
// tolmach lock on top), report, and keep the file open until both have
// reported.  Exactly one must win, and the other must see the conflict.
TEST_F(ShareTest, RacingOpensHaveExactlyOneWinner)
{
    const int rounds = 300;
    for (int round = 0; round < rounds; ++round) {
        int start[2], results[2], release[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(release), 0);
        pid_t children[2];
        for (pid_t &child : children) {
            child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(start[1]);
                close(release[1]);
                char c;
                // Nothing is ever written to this pipe: the read returns 0 once every copy of the
                // write end is closed, which is why each child closes its own first.
                ssize_t got = read(start[0], &c, 1); // returns at the start
                (void)got;
                int fd = host_open(file_.c_str(), O_RDONLY, kHostDenyAll);
                int outcome = fd >= 0 && host_lock(fd, 1, 1) == 0 ? 0 : errno;
                if (write(results[1], &outcome, sizeof outcome) != sizeof outcome)
                    _exit(2);
                // Keeps the winner's descriptor open; if it exited early, the slower child could
                // open the file too and both would win.
                got = read(release[0], &c, 1);
                _exit(0);
            }
        }
        close(start[0]);
        close(results[1]);
        close(release[0]);
        close(start[1]); // both children go
        int winners = 0, conflicts = 0;
        for (int i = 0; i < 2; ++i) {
            // Matches neither count, so only a reported outcome is counted.
            int outcome = -1;
            ASSERT_EQ(read(results[0], &outcome, sizeof outcome), ssize_t(sizeof outcome));
            winners += outcome == 0;
            conflicts += outcome == EBUSY;
        }
        close(release[1]);
        close(results[0]);
        for (pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
        }
        ASSERT_EQ(winners, 1) << "round " << round;
        ASSERT_EQ(conflicts, 1) << "round " << round;
    }
}

// A file that another program keeps flock-ed is refused as in use after a
// short wait; the open never hangs on it.
TEST_F(ShareTest, FileHeldByAnotherProgramsFlockIsInUse)
{
    int other = open(file_.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    // Returns only after all 2000 tries for the gate, a millisecond apart, so this takes about two
    // seconds.
    EXPECT_EQ(host_open(file_.c_str(), O_RDONLY, kHostDenyNone), -1);
    EXPECT_EQ(errno, EBUSY);
    close(other);
    int fd = host_open(file_.c_str(), O_RDONLY, kHostDenyNone);
    EXPECT_GE(fd, 0);
    close(fd);
}

} // namespace
