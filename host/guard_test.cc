#include "host/guard.h"
#include "host/file.h"
#include "host/signals.h"
#include "host/walk.h"
#include "testing/files.h"
#include "testing/scratch_dir.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using rcs_testing::file_exists;

void end_with_seven(int)
{
    host_signal_exit(7);
}

class HostGuardTest : public ::testing::Test {
protected:
    HostGuardTest()
    {
        bool refused = false;
        dir_fd_ = host_walk_dir(dir_.path().c_str(), &refused);
    }
    rcs_testing::scratch_dir dir_;
    host_dir dir_fd_;
};

// A signal removes every guarded file, in whichever directory, and leaves
// the forgotten ones; then the program's ending runs, or the signal's own
// when the program asks for it.
TEST_F(HostGuardTest, InterruptRemovesTheGuardedFilesAndEndsTheRun)
{
    for (int sig : kHostInterruptSignals) {
        std::string kept = dir_.write("kept", "whole");
        std::string named = dir_.write("named", "part");
        std::string temp_name;
        EXPECT_EXIT(
            {
                signal(SIGINT, SIG_DFL);
                host_guard_catch(end_with_seven);
                host_guarded_file temp;
                if (temp.create_temp(dir_fd_.fd(), "g1") < 0)
                    std::exit(2);
                host_guard_add(kHostCwdFd, named);
                host_guarded_file whole;
                whole.guard(dir_fd_.fd(), "kept");
                whole.forget();
                raise(sig);
                std::exit(0);
            },
            testing::ExitedWithCode(7), "")
            << sig;
        EXPECT_FALSE(file_exists(named)) << sig;
        EXPECT_TRUE(file_exists(kept)) << sig;
        EXPECT_TRUE(rcs_testing::list_dir(dir_.path()) == std::vector<std::string> {"kept"}) << sig;
        unlink(kept.c_str());
    }
    std::string named = dir_.write("named", "part");
    EXPECT_EXIT(
        {
            host_guard_catch(host_signal_default_and_raise);
            host_guard_add(kHostCwdFd, named);
            raise(SIGTERM);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_FALSE(file_exists(named));
}

// A file whose work failed goes (removed, or left in scope unforgotten),
// so do all at once on a fatal error; a whole one stays, and a renamed one
// is no longer guarded under either name.
TEST_F(HostGuardTest, FailureRemovesSuccessForgets)
{
    std::string name;
    {
        host_guarded_file failed;
        ASSERT_GE(failed.create_temp(dir_fd_.fd(), "g1"), 0);
        name = failed.name();
        EXPECT_TRUE(file_exists(dir_ / name));
        failed.remove();
        EXPECT_FALSE(failed.active());
    }
    EXPECT_FALSE(file_exists(dir_ / name));
    {
        host_guarded_file left;
        ASSERT_GE(left.create_temp(dir_fd_.fd(), "g1"), 0);
        name = left.name();
    }
    EXPECT_FALSE(file_exists(dir_ / name)) << "a file left guarded goes with its guard";
    {
        host_guarded_file whole;
        ASSERT_GE(whole.create_temp(dir_fd_.fd(), "g1"), 0);
        name = whole.name();
        whole.forget();
    }
    EXPECT_TRUE(file_exists(dir_ / name));
    {
        host_guarded_file renamed;
        ASSERT_GE(renamed.create_temp(dir_fd_.fd(), "g1"), 0);
        ASSERT_EQ(renamed.rename_to(dir_fd_.fd(), "final"), 0);
        EXPECT_FALSE(renamed.active());
    }
    EXPECT_TRUE(file_exists(dir_ / "final"));
    std::string a = dir_.write("a", ""), b = dir_.write("b", "");
    host_guard_add(kHostCwdFd, a);
    host_guard_add(kHostCwdFd, b);
    host_guard_forget(kHostCwdFd, b);
    host_guard_remove_all();
    EXPECT_FALSE(file_exists(a));
    EXPECT_TRUE(file_exists(b));
}

} // namespace
