// birrow converting a binary PVCS archive in full-text mode, with the
// built diffb found on PATH by its default name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pvcs/testing/pvcs_fixture.h"
#include "testing/archive_check.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using rcs_testing::read_file;

// Binary texts (NUL bytes, long runs without line feeds) of three
// revisions; 1.2 moves a block of 1.1 to the front, 1.3 changes bytes in
// the middle and appends.
struct expected_texts {
    std::string head_part, middle, tail, r11, r12, r13;
    expected_texts()
    {
        for (int i = 0; i < 3000; ++i)
            head_part += static_cast<char>((i * 7) % 251);
        for (int i = 0; i < 2000; ++i)
            middle += static_cast<char>((i * 13 + 5) % 256);
        for (int i = 0; i < 2500; ++i)
            tail += static_cast<char>(i % 3 == 0 ? 0 : 'a' + i % 26);
        r11 = head_part + middle + tail;
        r12 = tail + head_part + middle; // the tail moved to the front
        r13 = r12;
        r13.replace(4000, 10, std::string("\0@@\n\0 changed", 13));
        r13 += std::string("\0appended", 9);
    }
};

// The archive: 1.3 is the head in full, 1.2 and 1.1 are deltas from the
// next newer revision.  1.3 -> 1.2 copies out of order, which makes the
// conversion rebuild full texts and run the binary difference program.
std::string write_archive(const expected_texts &t)
{
    using pvcs_fixture::delta_ops;
    pvcs_fixture::writer w;
    w.work_name("data.bin").comment_leader(" * ").description("binary data\n").flags(false, false);
    w.revision("1.3").date({}).owner("jdoe").log("third\n").full_text(t.r13);
    // 1.2 from 1.3: 1.3 equals 1.2 but for the changed middle and the end.
    delta_ops to12;
    to12.copy(4000, 0)
        .insert(t.r12.substr(4000, 10), 0)
        .set(4013, 0)
        .copy(static_cast<uint32_t>(t.r12.size() - 4010), 0)
        .end();
    w.revision("1.2").date({}).owner("jdoe").log("second\n").delta(to12);
    // 1.1 from 1.2: the moved block back at the end, copied out of order.
    std::uint32_t tail = static_cast<uint32_t>(t.tail.size());
    delta_ops to11;
    to11.set(tail, 0)
        .copy(static_cast<uint32_t>(t.head_part.size() + t.middle.size()), 0)
        .set(0, 0)
        .copy(tail, 0)
        .end();
    w.revision("1.1").date({}).owner("jdoe").log("first\n").delta(to11);
    return w.bytes;
}

class BirrowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir_ / "tmp");
        ASSERT_TRUE(rcs_testing::write_file(dir_ / "data.bi_", write_archive(texts_)));
    }

    // Runs birrow on data.bi_ with the given PATH and a clean environment
    // (no configuration file names a difference program).
    rcs_testing::run_result run_birrow(const std::string &path) const
    {
        rcs_testing::run_options o;
        o.dir = dir_.path();
        o.env = {"PATH=" + path, "ROOTDIR=" + dir_.path(), "TMPDIR=" + dir_ / "tmp", "LOGNAME=jdoe"};
        return rcs_testing::run_program({BIRROW_PATH, "data.bi_"}, o);
    }

    rcs_testing::scratch_dir dir_ {"birrow-test"};
    expected_texts texts_;
};

TEST_F(BirrowEndToEnd, BinaryArchiveInFullTextModeUsesDiffbOnPath)
{
    std::string diffb_dir = fs::path(DIFFB_PROGRAM).parent_path().string();
    rcs_testing::run_result r = run_birrow(diffb_dir + ":/usr/bin:/bin");
    ASSERT_EQ(r.status, 0) << r.err;

    // The new archive, wherever the archive naming put it: the one file that
    // begins with "head".
    fs::path archive_path;
    for (const auto &e : fs::recursive_directory_iterator(dir_.path()))
        if (e.is_regular_file() && read_file(e.path()).rfind("head", 0) == 0)
            archive_path = e.path();
    ASSERT_FALSE(archive_path.empty()) << "no archive written; " << r.err;
    rcs_testing::parsed_archive a;
    std::string error;
    ASSERT_TRUE(rcs_testing::parse_archive(read_file(archive_path), a, &error)) << error;
    EXPECT_TRUE(a.binary());
    struct wanted_revision {
        const char *rev;
        const std::string &text;
    } wants[] = {{"1.3", texts_.r13}, {"1.2", texts_.r12}, {"1.1", texts_.r11}};
    for (const wanted_revision &w : wants) {
        std::string text;
        ASSERT_TRUE(rcs_testing::rebuild(a, w.rev, text, &error)) << w.rev << ": " << error;
        EXPECT_TRUE(text == w.text) << w.rev;
    }
    // The deltatext of 1.1 is diffb's script: the moved block costs its
    // bytes once, the rest is kept.
    EXPECT_LT(a.texts["1.1"].text.size(), texts_.tail.size() + 64);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// Without diffb on PATH the same conversion stops: the program is found
// by its default name only along PATH.
TEST_F(BirrowEndToEnd, NoDiffbOnPathStopsTheRun)
{
    fs::create_directories(dir_ / "empty");
    rcs_testing::run_result r = run_birrow(dir_ / "empty");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"diffb\" command interrupted or failed"), std::string::npos) << r.err;
}

// A diffbpath of the system file names the program when PATH has none.
TEST_F(BirrowEndToEnd, ConfiguredDiffbPathOverridesPath)
{
    fs::create_directories(dir_ / "empty");
    fs::create_directories(dir_ / "etc");
    ASSERT_TRUE(
        rcs_testing::write_file(dir_ / "etc/rcs.rc", std::string("diffbpath = ") + DIFFB_PROGRAM + "\n"));
    rcs_testing::run_result r = run_birrow(dir_ / "empty");
    EXPECT_EQ(r.status, 0) << r.err;
}

} // namespace
