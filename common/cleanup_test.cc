/*
 * Checks that registered files are removed on a direct call, on a fatal error and on five signals,
 * and that a forgotten file survives. Cases that end the process run inside EXPECT_EXIT, so
 * handlers and registrations made there belong to the child; the parent then looks at the scratch
 * directory both share. Exit code 1 marks a clean-up ending, while std::exit(0) marks a run that
 * no signal stopped.
 */
#include "common/cleanup.h"
#include "common/diag.h"
#include "testing/scoped_env.h"
#include "testing/scratch_dir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

class CleanupTest : public ::testing::Test {
protected:
    // The program name and the quiet flag outlive a single test, so both are set afresh here; the
    // messages matched below depend on them.
    CleanupTest()
    {
        diag_set_program("tolmach");
        diag_set_quiet(false);
    }
    rcs_testing::scratch_dir dir_;
};

TEST_F(CleanupTest, RegisteredFilesGoOnlyWhenRemoved)
{
    std::string out = dir_.write("out,v", "head");
    cleanup_register(out);
    EXPECT_TRUE(exists(out));
    cleanup_forget(out);
    cleanup_remove_registered();
    EXPECT_TRUE(exists(out)) << "a forgotten file stays";
    // Registering one path twice must do no harm: a single removal call still takes the file away.
    cleanup_register(out);
    cleanup_register(out);
    cleanup_remove_registered();
    EXPECT_FALSE(exists(out));
}

TEST_F(CleanupTest, FatalErrorRemovesRegisteredFiles)
{
    std::string out = dir_.write("out,v", "head");
    std::string temp = dir_.write("p1XXXX.aaa", "text");
    std::string done = dir_.write("done,v", "head");
    EXPECT_EXIT(
        {
            catch_interrupts();
            cleanup_register(out);
            cleanup_register(temp);
            cleanup_register(done);
            cleanup_forget(done);
            diag_fatal(1, 0, "write error");
        },
        testing::ExitedWithCode(1), "^tolmach: write error\ntolmach aborted\n$");
    EXPECT_FALSE(exists(out));
    EXPECT_FALSE(exists(temp));
    EXPECT_TRUE(exists(done));
}

TEST_F(CleanupTest, SignalsCleanUpAndExitWithOne)
{
    for (int sig : {SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGTERM}) {
        std::string out = dir_.write("out,v", "head");
        // SIGINT goes back to its default first, since catch_interrupts leaves an interrupt alone
        // that was ignored at start.
        EXPECT_EXIT(
            {
                signal(SIGINT, SIG_DFL);
                catch_interrupts();
                cleanup_register(out);
                raise(sig);
                std::exit(0);
            },
            testing::ExitedWithCode(1), "^\nRCS: cleaning up\n\n$")
            << sig;
        EXPECT_FALSE(exists(out)) << sig;
    }
}

TEST_F(CleanupTest, QuietRunsCleanUpWithoutTheNote)
{
    // The quiet flag is set in the child only, and "^$" requires that nothing at all reaches
    // standard error.
    EXPECT_EXIT(
        {
            diag_set_quiet(true);
            catch_interrupts();
            raise(SIGTERM);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "^$");
}

TEST_F(CleanupTest, InterruptIgnoredAtStartStaysIgnored)
{
    EXPECT_EXIT(
        {
            signal(SIGINT, SIG_IGN);
            catch_interrupts();
            raise(SIGINT);
            ignore_interrupts();
            restore_interrupts();
            raise(SIGINT);
            raise(SIGTERM);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "RCS: cleaning up");
}

TEST_F(CleanupTest, SignalsAreIgnoredWhileIgnoring)
{
    EXPECT_EXIT(
        {
            signal(SIGINT, SIG_DFL);
            catch_interrupts();
            ignore_interrupts();
            raise(SIGTERM);
            raise(SIGINT);
            restore_interrupts();
            raise(SIGHUP);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "RCS: cleaning up");
}

} // namespace
