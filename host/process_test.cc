// Tests of the child-process service: argument vectors reach the program
// unchanged (no command interpreter), output goes to the file, exit status
// and start failures come back, PATH is searched.
#include "host/process.h"
#include "testing/files.h"
#include "testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using rcs_testing::read_file;
using rcs_testing::scratch_dir;

TEST(Process, ArgumentsArePassedWithoutAShell)
{
    scratch_dir s("process-test");
    std::string out = s.path() + "/out";
    int status = host_run_redirected({"printf", "%s|", "a b", "$HOME", "x;rm -rf y", "*"}, out.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(out), "a b|$HOME|x;rm -rf y|*|");
}

TEST(Process, ExitStatusAndTruncatedOutput)
{
    scratch_dir s("process-test");
    std::string out = s.path() + "/out";
    {
        std::ofstream(out) << "old contents that must go";
    }
    EXPECT_EQ(host_run_redirected({"/bin/sh", "-c", "echo hi; exit 3"}, out.c_str()), 3);
    EXPECT_EQ(read_file(out), "hi\n");
    EXPECT_EQ(host_run_redirected({"false"}, out.c_str()), 1);
    // A child that ends by a signal, as the shell reports it.
    EXPECT_EQ(host_run_redirected({"/bin/sh", "-c", "kill -9 $$"}, out.c_str()), 128 + 9);
}

TEST(Process, StartFailuresReturnMinusOne)
{
    scratch_dir s("process-test");
    std::string out = s.path() + "/out";
    errno = 0;
    EXPECT_EQ(host_run_redirected({"no-such-program-here"}, out.c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(host_run_redirected({s.path() + "/missing"}, out.c_str()), -1);
    // A file that may not be executed.
    std::string plain = s.path() + "/plain";
    {
        std::ofstream(plain) << "#!/bin/sh\n";
    }
    ::chmod(plain.c_str(), 0644);
    EXPECT_EQ(host_run_redirected({plain}, out.c_str()), -1);
    // An output file that cannot be created.
    EXPECT_EQ(host_run_redirected({"true"}, (s.path() + "/no/such/dir/out").c_str()), -1);
}

TEST(Process, ProgramSearch)
{
    scratch_dir s("process-test");
    std::string tool = s.path() + "/tool";
    {
        std::ofstream(tool) << "#!/bin/sh\necho found\n";
    }
    ::chmod(tool.c_str(), 0755);
    const char *old = std::getenv("PATH");
    std::string saved = old ? old : "";
    ::setenv("PATH", ("::/nonexistent:" + s.path() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(host_find_program("tool"), tool);
    std::string out = s.path() + "/out";
    EXPECT_EQ(host_run_redirected({"tool"}, out.c_str()), 0);
    EXPECT_EQ(read_file(out), "found\n");
    ::setenv("PATH", saved.c_str(), 1);
    // Names with a directory part are used as they are, backslashes folded.
    std::string dos = tool;
    for (char &c : dos)
        if (c == '/')
            c = '\\';
    EXPECT_EQ(host_find_program(dos.c_str()), tool);
    EXPECT_EQ(host_find_program(""), "");
}

TEST(Process, OutputFileTakesTheSlotOfAClosedStandardOutput)
{
    scratch_dir s("process-test");
    std::string out = s.path() + "/out";
    // With standard output closed, the output file is opened as descriptor 1
    // itself and must still reach the child.
    EXPECT_EXIT(
        {
            ::close(STDOUT_FILENO);
            int status = host_run_redirected({"printf", "seen"}, out.c_str());
            ::_exit(status == 0 && read_file(out) == "seen" ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
