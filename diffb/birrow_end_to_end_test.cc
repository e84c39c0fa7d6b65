// birrow converting a binary PVCS archive in full-text mode, with this
// directory's diffb found on PATH by its default name.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "pvcs/testing/binary_apply.h"
#pragma GCC diagnostic pop
#include "pvcs/testing/pvcs_fixture.h"

#if defined(BIRROW_PROGRAM) && defined(DIFFB_PROGRAM)

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary texts (NUL bytes, long runs without line feeds) of three
// revisions; 1.2 moves a block of 1.1 to the front, 1.3 changes bytes in
// the middle and appends.
struct Texts {
  std::string head_part, middle, tail, r11, r12, r13;
  Texts() {
    for (int i = 0; i < 3000; ++i) head_part += static_cast<char>((i * 7) % 251);
    for (int i = 0; i < 2000; ++i) middle += static_cast<char>((i * 13 + 5) % 256);
    for (int i = 0; i < 2500; ++i) tail += static_cast<char>(i % 3 == 0 ? 0 : 'a' + i % 26);
    r11 = head_part + middle + tail;
    r12 = tail + head_part + middle;  // the tail moved to the front
    r13 = r12;
    r13.replace(4000, 10, std::string("\0@@\n\0 changed", 13));
    r13 += std::string("\0appended", 9);
  }
};

// The archive: 1.3 is the head in full, 1.2 and 1.1 are deltas from the
// next newer revision.  1.3 -> 1.2 copies out of order, which makes the
// conversion rebuild full texts and run the binary difference program.
std::string write_archive(const Texts &t) {
  using pvcs_fixture::delta_ops;
  pvcs_fixture::writer w;
  w.work_name("data.bin").comment_leader(" * ").description("binary data\n").flags(false, false);
  w.revision("1.3").date({}).owner("jdoe").log("third\n").full_text(t.r13);
  // 1.2 from 1.3: 1.3 equals 1.2 but for the changed middle and the end.
  delta_ops to12;
  to12.copy(4000, 0).insert(t.r12.substr(4000, 10), 0).set(4013, 0).copy(static_cast<uint32_t>(t.r12.size() - 4010), 0).end();
  w.revision("1.2").date({}).owner("jdoe").log("second\n").delta(to12);
  // 1.1 from 1.2: the moved block back at the end, copied out of order.
  std::uint32_t tail = static_cast<uint32_t>(t.tail.size());
  delta_ops to11;
  to11.set(tail, 0).copy(static_cast<uint32_t>(t.head_part.size() + t.middle.size()), 0).set(0, 0).copy(tail, 0).end();
  w.revision("1.1").date({}).owner("jdoe").log("first\n").delta(to11);
  return w.bytes;
}

// Runs birrow on data.bi_ in dir with the given PATH and a clean
// environment (no configuration file names a difference program); returns
// its exit status.
int run_birrow(const fs::path &dir, const std::string &path) {
  std::string cmd = "cd '" + dir.string() + "' && env -i PATH='" + path + "' ROOTDIR='" + dir.string() +
                    "' TMPDIR='" + (dir / "tmp").string() + "' LOGNAME=jdoe '" + BIRROW_PROGRAM +
                    "' data.bi_ > out.txt 2> err.txt";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class BirrowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("diffb_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    ASSERT_TRUE(pvcs_fixture::write_file((dir_ / "data.bi_").string(), write_archive(texts_)));
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  Texts texts_;
};

TEST_F(BirrowEndToEnd, BinaryArchiveInFullTextModeUsesDiffbOnPath) {
  std::string diffb_dir = fs::path(DIFFB_PROGRAM).parent_path().string();
  ASSERT_EQ(run_birrow(dir_, diffb_dir + ":/usr/bin:/bin"), 0) << read_all(dir_ / "err.txt");

  // The new archive, wherever the archive naming put it: the one file that
  // begins with "head".
  fs::path archive_path;
  for (const auto &e : fs::recursive_directory_iterator(dir_))
    if (e.is_regular_file() && read_all(e.path()).rfind("head", 0) == 0) archive_path = e.path();
  ASSERT_FALSE(archive_path.empty()) << "no archive written; " << read_all(dir_ / "err.txt");
  rcs_testing::archive a;
  std::string error;
  ASSERT_TRUE(rcs_testing::parse_archive(read_all(archive_path), a, &error)) << error;
  EXPECT_TRUE(a.binary());
  struct Want {
    const char *rev;
    const std::string &text;
  } wants[] = {{"1.3", texts_.r13}, {"1.2", texts_.r12}, {"1.1", texts_.r11}};
  for (const Want &w : wants) {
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
TEST_F(BirrowEndToEnd, NoDiffbOnPathStopsTheRun) {
  fs::create_directories(dir_ / "empty");
  EXPECT_EQ(run_birrow(dir_, (dir_ / "empty").string()), 1);
  EXPECT_NE(read_all(dir_ / "err.txt").find("\"diffb\" command interrupted or failed"), std::string::npos)
      << read_all(dir_ / "err.txt");
}

// A configured diffbpath names the program when PATH has none.
TEST_F(BirrowEndToEnd, ConfiguredDiffbPathOverridesPath) {
  fs::create_directories(dir_ / "empty");
  std::ofstream(dir_ / "rcs.rc") << "diffbpath = " << DIFFB_PROGRAM << "\n";
  EXPECT_EQ(run_birrow(dir_, (dir_ / "empty").string()), 0) << read_all(dir_ / "err.txt");
}

}  // namespace

#endif
