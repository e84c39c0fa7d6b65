// How tolmach puts a new archive in place: written under NAME.partial and
// given its name only when whole, so that a run killed at any moment
// leaves no partial archive under the archive's name and the next run
// converts the file; a stale temporary file is removed, one in use or not
// ours is left and reported; the archive is no more readable than its
// history.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sccs/testing/tolmach_tools.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using namespace rcs_testing;

// A history of n deltas of one line each: big enough that a conversion
// takes a while.
std::string long_history(int n)
{
    std::string text = "^Ah0\n";
    for (int d = n; d >= 1; --d)
        text += "^As 00001/00000/00000\n^Ad D 1." + std::to_string(d) + " 93/01/01 00:00:00 joe " +
            std::to_string(d) + " " + std::to_string(d - 1) + "\n^Ac c\n^Ae\n";
    text += "^Au\n^AU\n^At\n^AT\n";
    for (int d = 1; d <= n; ++d)
        text +=
            "^AI " + std::to_string(d) + "\nline " + std::to_string(d) + "\n^AE " + std::to_string(d) + "\n";
    return with_checksum(sccs_text(text));
}

const std::string kGood =
    with_checksum(sccs_text("^Ah0\n^As 1/0/0\n^Ad D 1.1 93/01/01 00:00:00 joe 1 0\n^Ac one\n^Ae\n"
                            "^Au\n^AU\n^At\n^AT\n^AI 1\na\n^AE 1\n"));

// SIGKILL at points spread over a conversion, each followed by a clean
// run: the archive's name holds nothing or the whole archive, and the
// rerun converts (or finds the whole archive there) and leaves no
// temporary file.
TEST(TolmachPlace, KilledRunLeavesNoPartialArchiveAndRerunConverts)
{
    scratch_dir ref;
    write_file(ref / "s.big.c", long_history(20000));
    ASSERT_EQ(run_tolmach(ref.path(), {"s.big.c"}).status, 0);
    const std::string whole = read_file(ref / "rcs/big.c");
    ASSERT_FALSE(whole.empty());

    int partial_left = 0;
    for (int millis : {1, 3, 5, 8, 12, 16, 20, 25, 30, 40, 50, 60, 80, 100}) {
        scratch_dir dir;
        write_file(dir / "s.big.c", read_file(ref / "s.big.c"));
        run_options o = in_dir(dir.path());
        o.env = environment_without({"RCSPATH", "RCSDIR", "RCSWORK", "ROOTDIR"}, {"ROOTDIR=/nonexistent"});
        char delay[16];
        std::snprintf(delay, sizeof delay, "0.%03d", millis);
        run_program({"timeout", "-s", "KILL", delay, TOLMACH_PATH, "s.big.c"}, o);
        if (file_exists(dir / "rcs/big.c")) {
            EXPECT_EQ(read_file(dir / "rcs/big.c"), whole) << "killed after " << millis << " ms";
        }
        bool was_whole = file_exists(dir / "rcs/big.c");
        partial_left += file_exists(dir / "rcs/big.c.partial");

        run_result again = run_tolmach(dir.path(), {"s.big.c"});
        EXPECT_EQ(again.status, was_whole ? 1 : 0) << millis << " ms: " << again.err;
        EXPECT_EQ(read_file(dir / "rcs/big.c"), whole) << millis << " ms";
        EXPECT_FALSE(file_exists(dir / "rcs/big.c.partial")) << millis << " ms";
    }
    std::printf("%d of the killed runs left a temporary file for the rerun to remove\n", partial_left);
}

// A temporary file in the archive's place: a stale one (the user's, with
// only the owner's write bit, unlocked) goes; one that a running
// conversion holds, or one that is no temporary file of ours, stays and
// the file is not converted.
TEST(TolmachPlace, TemporaryFileLeftBehind)
{
    struct {
        const char *what;
        unsigned mode;
        bool locked;
        const char *err; // "" for a conversion
    } cases[] = {
        {"stale", 0200, false, ""},
        {"held by a running conversion", 0200, true,
         "tolmach: unable to open output file ./rcs/a.c: in use by another program\n"},
        {"not a temporary file of ours", 0644, false, "tolmach: file ./rcs/a.c.partial exists already\n"},
    };
    for (const auto &c : cases) {
        scratch_dir dir;
        write_file(dir / "s.a.c", kGood);
        ASSERT_TRUE(make_dirs(dir / "rcs"));
        write_file(dir / "rcs/a.c.partial", "partial");
        ASSERT_TRUE(set_mode(dir / "rcs/a.c.partial", c.mode));
        int fd = open((dir / "rcs/a.c.partial").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        if (c.locked) {
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
        }
        run_result r = run_tolmach(dir.path(), {"s.a.c"});
        close(fd);
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.status, *c.err ? 1 : 0) << c.what;
        EXPECT_EQ(file_exists(dir / "rcs/a.c"), !*c.err) << c.what;
        EXPECT_EQ(file_exists(dir / "rcs/a.c.partial"), bool(*c.err)) << c.what;
    }
}

// The archive's read bits are at most the history's, for each class of
// users; the write bits go as writeprotect says.
TEST(TolmachPlace, ArchiveNoMoreReadableThanItsHistory)
{
    struct {
        unsigned history, archive;
    } cases[] = {{0644, 0444}, {0600, 0400}, {0640, 0440}, {0604, 0404}, {0400, 0400}};
    for (const auto &c : cases) {
        scratch_dir dir;
        write_file(dir / "s.a.c", kGood);
        ASSERT_TRUE(set_mode(dir / "s.a.c", c.history));
        run_result r = run_tolmach(dir.path(), {"s.a.c"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(file_mode(dir / "rcs/a.c"), c.archive) << std::oct << c.history;
    }
}

} // namespace
