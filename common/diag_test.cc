/*
 * Exercises the message, count and exit behaviour of the diagnostics. Most tests hand the
 * diagnostics stream to a captured_stream, provoke messages and compare the captured text. Paths
 * that end the run go through EXPECT_EXIT, which executes them in a child process and matches its
 * exit status and standard error. Program name, quiet switch, abort hook and counts are
 * process-wide: the fixture resets the first two, the hook is removed by the test that sets it,
 * and counts are compared as differences.
 */
#include "common/diag.h"
#include "testing/captured_stream.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

// Lets the exhaustion test see malloc fail under AddressSanitizer too.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, Clang answers through __has_feature. That query has an #if of
// its own, since a preprocessor without it could not parse the call.
#define DIAG_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DIAG_TEST_ASAN 1
#endif
#endif
#ifndef DIAG_TEST_ASAN
#define DIAG_TEST_ASAN 0
#endif

namespace {

class DiagTest : public ::testing::Test {
protected:
    // Runs before each test, so a null program name or a quiet switch left behind by one test
    // cannot change the text the next one expects.
    void SetUp() override
    {
        diag_set_program("tolmach");
        diag_set_quiet(false);
    }
};

TEST_F(DiagTest, MessageForms)
{
    // Captureless lambdas convert to plain function pointers. Each sets errno just before its
    // call, so that the system text, or its absence, does not depend on what ran earlier.
    struct test_case {
        void (*call)();
        const char *expected;
    } cases[] = {
        {[] {
             errno = ENOENT;
             diag_error(1, "cannot open %s", "s.a");
         },
         "tolmach: cannot open s.a: No such file or directory\n"},
        {[] {
             errno = 0;
             diag_error(1, "cannot open %s", "s.a");
         },
         "tolmach: cannot open s.a\n"},
        {[] {
             errno = ENOENT;
             diag_error(0, "x %d", 5);
         },
         "tolmach: x 5\n"},
        {[] {
             errno = EACCES;
             diag_warning(1, "w %ld", 7L);
         },
         "tolmach warning: w 7: Permission denied\n"},
        {[] {
             errno = 0;
             diag_note(0, "Creating directory \"%s\"", "./rcs");
         },
         "Creating directory \"./rcs\"\n"},
        {[] {
             errno = ENOENT;
             diag_note(1, "n");
         },
         "n: No such file or directory\n"},
        {[] {
             errno = 0;
             // A line feed is added even to a message that ends in one, hence two at the end of
             // the expected text.
             diag_note(0, "\nRCS: cleaning up\n");
         },
         "\nRCS: cleaning up\n\n"},
        {[] {
             errno = ENOENT;
             diag_system("cannot open file \"%s\"", "rcs.rc");
         },
         "tolmach: cannot open file \"rcs.rc\": No such file or directory\n"},
        {[] {
             errno = 0;
             diag_config_warning("Bad option \"%s\" ignored in file \"%s\"", "x", "f");
         },
         "tolmach warning: Bad option \"x\" ignored in file \"f\"\n"},
        {[] {
             errno = ENOENT;
             // errno is set here and still must not show: this form has no system text, while
             // diag_system above adds it without being asked.
             diag_config_warning("c%c", 'q');
         },
         "tolmach warning: cq\n"},
    };
    for (const test_case &c : cases) {
        rcs_testing::captured_stream capture(diag_set_stream);
        c.call();
        EXPECT_EQ(capture.take(), c.expected);
    }
}

TEST_F(DiagTest, LongMessagesAreWhole)
{
    // Long enough to expose a formatting buffer of, say, 4096 bytes: the whole output is 9 + 5000
    // + 1 = 5010 characters.
    std::string big(5000, 'x');
    rcs_testing::captured_stream capture(diag_set_stream);
    diag_error(0, "%s", big.c_str());
    EXPECT_EQ(capture.take(), "tolmach: " + big + "\n");
}

TEST_F(DiagTest, EmptySystemTextGivesTheNumber)
{
    // Numbers without an entry get a non-empty "Unknown error" text here;
    // the fallback form only shows where the platform has none.
    rcs_testing::captured_stream capture(diag_set_stream);
    errno = 4000;
    diag_error(1, "m");
    std::string out = capture.take();
    // rfind from position 0 can match only at the start, so this is a prefix test. The system's
    // wording after it is left open except for the number.
    EXPECT_EQ(out.rfind("tolmach: m: ", 0), 0u) << out;
    EXPECT_NE(out.find("4000"), std::string::npos) << out;
}

TEST_F(DiagTest, CountsAndQuietSwitch)
{
    // Earlier tests in the same process have already raised the counts, so only the growth is
    // checked.
    int errors = diag_error_count(), warnings = diag_warning_count();
    rcs_testing::captured_stream capture(diag_set_stream);
    diag_error(0, "e");
    diag_warning(0, "w");
    diag_warning(0, "w");
    // Neither this warning nor the diag_system report below is counted: six messages raise errors
    // by 1 and warnings by 2.
    diag_config_warning("c");
    errno = ENOENT;
    diag_system("s");
    diag_set_quiet(true);
    EXPECT_TRUE(diag_quiet());
    diag_note(0, "hidden");
    diag_set_quiet(false);
    capture.take();
    EXPECT_EQ(diag_error_count(), errors + 1);
    EXPECT_EQ(diag_warning_count(), warnings + 2);

    diag_set_quiet(true);
    capture.take();
    diag_note(0, "hidden");
    EXPECT_EQ(capture.take(), "");
}

TEST_F(DiagTest, SystemReportKeepsErrnoAndNeedsNoProgramName)
{
    diag_set_program(nullptr);
    rcs_testing::captured_stream capture(diag_set_stream);
    errno = EACCES;
    diag_system("cannot place \"%s\" in environment", "DIFFPATH=x");
    // Looked at before the capture is read, because stream work there could itself change errno.
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(capture.take(), "cannot place \"DIFFPATH=x\" in environment: Permission denied\n");
}

int hook_runs = 0;
void count_hook()
{
    ++hook_runs;
    // The hook runs in the child process, where standard error is what the parent can match; this
    // line is the evidence that it ran.
    std::fputs("cleanup ran\n", stderr);
}

TEST_F(DiagTest, FatalWritesTwoLinesRunsTheCleanUpAndExits)
{
    diag_set_abort_hook(count_hook);
    // Anchored at both ends, the pattern fixes the order: message with system text, abort line,
    // then the hook's output.
    EXPECT_EXIT(
        {
            errno = ENOENT;
            diag_fatal(1, 1, "Could not open config. file specified with -Y");
        },
        testing::ExitedWithCode(1),
        "^tolmach: Could not open config. file specified with -Y: No such file or directory\n"
        "tolmach aborted\ncleanup ran\n$");
    EXPECT_EXIT(diag_fatal(3, 0, "x"), testing::ExitedWithCode(3), "^tolmach: x\ntolmach aborted\n");
    // Left installed, the hook would add its line after "aborted" in later exit tests, whose
    // patterns end there.
    diag_set_abort_hook(nullptr);
}

TEST_F(DiagTest, WriteErrorOnFlushIsFatal)
{
    // Writes to /dev/full fail with ENOSPC, but the short text stays in the stdio buffer, so the
    // failure first appears at the flush. Statuses 7 (no such device) and 0 (the flush returned)
    // both differ from the expected 1.
    EXPECT_EXIT(
        {
            std::FILE *full = std::fopen("/dev/full", "w");
            if (!full)
                std::exit(7);
            std::fputs("text", full);
            diag_flush(full);
            std::exit(0);
        },
        testing::ExitedWithCode(1), "^tolmach: write error: No space left on device\ntolmach aborted\n$");
    diag_flush(stdout);
}

TEST_F(DiagTest, MemoryRoutines)
{
    // Allocations end the run through the new handler (which the
    // sanitizer's allocator does not call).
#if !DIAG_TEST_ASAN
    volatile std::size_t huge = SIZE_MAX / 2;
    EXPECT_EXIT(::operator delete(::operator new(huge)), testing::ExitedWithCode(1),
                "^tolmach: Insufficient memory for operation\ntolmach aborted\n$");
#endif
}

} // namespace
