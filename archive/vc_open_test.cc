#include "archive/vc_archive.h"
#include "archive/vc_config.h"
#include "archive/vc_instance.h"
#include "archive/vc_status.h"
#include "testing/captured_stream.h"
#include "archive/testing/vc_fixtures.h"
#include "format/marker.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"
#include "host/share.h"
#include "testing/needs_tool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives vc_classify 32 readable bytes whatever the length of the sample: "head;1.1" becomes 8
// bytes and 24 zeros, and a longer string is cut after byte 32.
std::vector<unsigned char> bytes32(const std::string &s)
{
    std::vector<unsigned char> b(32, 0);
    std::memcpy(b.data(), s.data(), std::min<std::size_t>(32, s.size()));
    return b;
}

// The keyword needs a delimiter after it: "head;", "head" with a tab or newline pass, "header"
// does not, and the same holds inside compressed data, where "head1" turns 18 into 15. Of the
// compress rows, code widths 14 to 16 are recognised, 12 and 13 are not. Enciphered text counts as
// encrypted only behind the marker; without it the result is 15.
TEST(VcClassify, FirstBytes)
{
    NEEDS_TOOLS("ci", "compress");
    const std::string plain = rcs_testing::rcs_archive(rcs_testing::sample_text());
    struct {
        const char *label;
        std::string bytes;
        int kind;
    } cases[] = {
        {"ci archive", plain, 0},
        {"head;", "head;1.1", 0},
        {"head tab", "head\t1.1;", 0},
        {"head newline", "head\n", 0},
        {"header", "header 1.1;", 15},
        {"gzip", rcs_testing::gzip_bytes(plain), 78},
        {"compress 16", rcs_testing::compress_bytes(plain, 16), 18},
        {"compress 15", rcs_testing::compress_bytes(plain, 15), 18},
        {"compress 14", rcs_testing::compress_bytes(plain, 14), 18},
        {"compress 13", rcs_testing::compress_bytes(plain, 13), 15},
        {"compress 12", rcs_testing::compress_bytes(plain, 12), 15},
        {"no block mode", std::string("\x1F\x9D\x10\x68\xCA\x84\x21\x03", 8), 15},
        {"compressed head1", rcs_testing::compress_bytes("head1 x\n" + plain, 16), 15},
        {"compressed head;", rcs_testing::compress_bytes("head;\n" + plain, 16), 18},
        {"compressed marker", rcs_testing::compress_bytes(kEncryptMarker + plain, 16), 20},
        {"compressed marker 14", rcs_testing::compress_bytes(kEncryptMarker + plain, 14), 20},
        {"marker", kEncryptMarker + rcs_testing::encipher(plain), 19},
        {"pvcs", rcs_testing::pvcs_bytes(), 16},
        {"sccs", rcs_testing::sccs_file(rcs_testing::sample_text()), 17},
        {"sccs short checksum", "\x01h1234x", 15},
        {"old form", rcs_testing::encipher(plain), 15},
        {"text", "just some text that is no archive\n", 15},
        {"zeros", std::string(32, '\0'), 15},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vc_classify(bytes32(c.bytes).data()), c.kind) << c.label;
}

// A registered caller with its current directory in a scratch directory.
class VcOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEEDS_TOOLS("ci", "compress");
        saved_cwd = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        mkdir("rcs", 0755);
        ASSERT_EQ(vc_init(), 0);
    }
    void TearDown() override
    {
        vc_term();
        chdir(saved_cwd);
        free(saved_cwd);
    }
    int open(const char *name, int mode = kVcOpenUpdate, std::vector<char *> later = {})
    {
        handle = -1;
        int status = vc_open_archive(name, int(later.size()), later.data(), archive, sizeof archive, working,
                                     sizeof working, &handle, mode);
        if (status != 0 && status != 19) {
            EXPECT_EQ(handle, 0) << name;
        }
        return status;
    }
    int system_error() { return vc_find_caller()->system_error; }
    rcs_testing::scratch_dir dir;
    char *saved_cwd = nullptr;
    char archive[200];
    char working[200];
    int handle = 0;
};

// Supported compression is seen through, so the marker inside compress or gzip data gives plain
// 19, where vc_classify reported 20 for compress. Gzip data that is damaged or holds no archive
// keeps status 78. Size matters too: 31 bytes of a good archive give 15, while gzshort, whose
// stored file is padded past 32 bytes, opens although it unpacks to just "head;\n".
TEST_F(VcOpen, StatusesOfTheKindsOfFile)
{
    const std::string plain = rcs_testing::rcs_archive(rcs_testing::sample_text());
    struct {
        const char *name;
        std::string bytes;
        int status;
    } cases[] = {
        {"rcs/plain.c", plain, 0},
        {"rcs/z16.c", rcs_testing::compress_bytes(plain, 16), 0},
        {"rcs/z14.c", rcs_testing::compress_bytes(plain, 14), 0},
        {"rcs/gz.c", rcs_testing::gzip_bytes(plain), 0},
        {"rcs/marked.c", kEncryptMarker + rcs_testing::encipher(plain), 19},
        {"rcs/zmarked.c", rcs_testing::compress_bytes(kEncryptMarker + rcs_testing::encipher(plain), 15), 19},
        {"rcs/gzmarked.c", rcs_testing::gzip_bytes(kEncryptMarker + rcs_testing::encipher(plain)), 19},
        {"rcs/gztext.c", rcs_testing::gzip_bytes(rcs_testing::sample_text()), 78},
        {"rcs/gzbad.c", std::string("\x1F\x8B\x08\x00", 4) + std::string(40, 'x'), 78},
        {"rcs/gzshort.c", rcs_testing::gzip_bytes("head;\n") + std::string(16, '\0'), 0},
        {"rcs/old.c", rcs_testing::encipher(plain), 15},
        {"rcs/short.c", plain.substr(0, 31), 15},
        {"rcs/empty.c", "", 15},
        {"rcs/pvcs.c", rcs_testing::pvcs_bytes(), 16},
        {"rcs/sccs.c", rcs_testing::sccs_file(rcs_testing::sample_text()), 17},
    };
    for (const auto &c : cases) {
        rcs_testing::write_file(c.name, c.bytes);
        EXPECT_EQ(open(c.name), c.status) << c.name;
        EXPECT_STREQ(archive, c.name);
        // Dropping three characters from "rcs/plain.c" leaves "/plain.c", so the working file is
        // expected beside the rcs directory, by absolute name. Both names are filled in even when
        // the file is refused.
        EXPECT_EQ(std::string(working), dir.path() + std::string(c.name).substr(3));
        if (c.status == 0 || c.status == 19) {
            EXPECT_GT(handle, 0) << c.name;
            EXPECT_EQ(vc_close_archive(handle), 0);
        }
    }
}

TEST_F(VcOpen, WorkingNameFindsItsArchive)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    EXPECT_EQ(open("a.c"), 0);
    EXPECT_EQ(std::string(archive), dir.path() + "/rcs/a.c");
    EXPECT_STREQ(working, "a.c");
    vc_close_archive(handle);

    EXPECT_EQ(open("b.c"), kVcArchiveMissing);
    EXPECT_EQ(std::string(archive), dir.path() + "/rcs/b.c");
    EXPECT_EQ(open("sub/"), kVcCannotMakeArchiveName);
    EXPECT_EQ(open("rcs/none.c"), kVcCannotOpenArchive);
    EXPECT_EQ(system_error(), ENOENT);
    EXPECT_STREQ(archive, "rcs/none.c");
    EXPECT_EQ(open(""), kVcDoneAllItems);
    EXPECT_EQ(open("rcs"), kVcArchiveMissing);
}

TEST_F(VcOpen, LaterCandidatesAreTried)
{
    mkdir("arch", 0755);
    rcs_testing::write_file("arch/a.c", rcs_testing::rcs_archive("a\n"));
    ASSERT_EQ(vc_set_option("rcspath", "%v:%d/rcs/%f;%v:%d/arch/%f"), 0);
    EXPECT_EQ(open("a.c"), 0);
    EXPECT_EQ(std::string(archive), dir.path() + "/arch/a.c");
    vc_close_archive(handle);
    // A candidate that exists but cannot be opened ends the search.
    mkdir("rcs/a.c", 0755);
    EXPECT_EQ(open("a.c"), kVcCannotOpenArchive);
    EXPECT_EQ(system_error(), EISDIR);
}

TEST_F(VcOpen, BackslashesReachTheFileSystemAsSlashes)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    EXPECT_EQ(open("rcs\\a.c"), 0);
    EXPECT_STREQ(archive, "rcs/a.c");
    vc_close_archive(handle);
}

TEST_F(VcOpen, SameFileNamedAgainIsDroppedOnlyAfterSuccess)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    rcs_testing::write_file("rcs/old.c", rcs_testing::encipher(rcs_testing::rcs_archive("a\n")));
    rcs_testing::write_file("rcs/A.c", rcs_testing::rcs_archive("A\n"));
    ASSERT_EQ(symlink("rcs/a.c", "link.c"), 0);
    // Names are the same when they reach the same file: letter case
    // counts, and a link or the absolute name reaches the file itself.
    std::string absolute = dir.path() + "/rcs/a.c";
    char n1[] = "rcs/b.c", n2[] = "./rcs/A.c", n3[] = "./RCS/a.c", n5[] = "rcs/a.c";
    EXPECT_EQ(open("rcs/a.c", kVcOpenUpdate, {n1, n2, n3, absolute.data(), n5}), 0);
    EXPECT_STREQ(n1, "rcs/b.c");
    EXPECT_STREQ(n2, "./rcs/A.c");
    EXPECT_STREQ(n3, "./RCS/a.c");
    EXPECT_STREQ(absolute.c_str(), "");
    EXPECT_STREQ(n5, "rcs/a.c");
    vc_close_archive(handle);
    char l1[] = "link.c";
    EXPECT_EQ(open("rcs/a.c", kVcOpenUpdate, {l1}), 0);
    EXPECT_STREQ(l1, "");
    vc_close_archive(handle);

    // A working file that does not exist is the same only by its exact
    // absolute name.
    char *cwd = getcwd(nullptr, 0);
    std::string w_absolute = std::string(cwd) + "/a.c";
    free(cwd);
    char w1[] = "A.c", w2[] = "a.c", w3[] = "a.c";
    EXPECT_EQ(open("a.c", kVcOpenUpdate, {w1, w2, w3}), 0);
    EXPECT_STREQ(w1, "A.c");
    EXPECT_STREQ(w2, "");
    EXPECT_STREQ(w3, "a.c");
    vc_close_archive(handle);
    char w4[] = "./a.c";
    EXPECT_EQ(open(w_absolute.c_str(), kVcOpenUpdate, {w4}), 0);
    EXPECT_STREQ(w4, "");
    vc_close_archive(handle);

    // A long name is compared as any other, without a word.
    std::string long_name(3000, 'x');
    char n4[] = "rcs/a.c";
    std::vector<char *> later = {long_name.data(), n4};
    rcs_testing::captured_stream capture(vc_set_report_stream);
    EXPECT_EQ(open("rcs/a.c", kVcOpenUpdate, later), 0);
    EXPECT_EQ(capture.take(), "");
    EXPECT_EQ(long_name, std::string(3000, 'x'));
    EXPECT_STREQ(n4, "");
    vc_close_archive(handle);

    char o1[] = "rcs/old.c";
    EXPECT_EQ(open("rcs/old.c", kVcOpenUpdate, {o1}), 15);
    EXPECT_STREQ(o1, "rcs/old.c");
}

TEST_F(VcOpen, ExclusiveSharingKeepsOtherOpensOut)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    ASSERT_EQ(open("rcs/a.c"), 0);
    int first = handle;
    EXPECT_EQ(open("rcs/a.c", kVcOpenRead), kVcCannotOpenArchive);
    EXPECT_EQ(system_error(), EBUSY);
    int fd = host_open("rcs/a.c", O_RDONLY, kHostDenyNone);
    EXPECT_LT(fd, 0);
    vc_close_archive(first);

    // Read mode lets others read but not write.
    ASSERT_EQ(open("rcs/a.c", kVcOpenRead), 0);
    fd = host_open("rcs/a.c", O_RDONLY, kHostDenyNone);
    EXPECT_GE(fd, 0);
    close(fd);
    EXPECT_LT(host_open("rcs/a.c", O_RDWR, kHostDenyNone), 0);
    vc_close_archive(handle);
}

TEST_F(VcOpen, ALockedFirstByteIsReported)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    int fd = host_open("rcs/a.c", O_RDONLY, kHostDenyNone);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(host_lock(fd, 0, 1), 0);
    EXPECT_EQ(open("rcs/a.c", kVcOpenRead), kVcCannotLock);
    host_unlock(fd, 0, 1);
    close(fd);
    EXPECT_EQ(open("rcs/a.c", kVcOpenRead), 0);
    vc_close_archive(handle);
}

TEST_F(VcOpen, ModesAndArguments)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    for (int mode : {0, 5, 8, -1})
        EXPECT_EQ(open("rcs/a.c", mode), kVcInvalidArgument) << mode;
    for (int mode : {1, 2, 3, 4, 6, 7}) {
        EXPECT_EQ(open("rcs/a.c", mode), 0) << mode;
        vc_close_archive(handle);
    }
    EXPECT_EQ(open("rcs/new.c", 4), 0);
    EXPECT_TRUE(rcs_testing::file_exists("rcs/new.c"));
    vc_close_archive(handle);
    char small[4];
    EXPECT_EQ(
        vc_open_archive("rcs/a.c", 0, nullptr, small, sizeof small, working, sizeof working, &handle, 2),
        kVcBufferTooSmall);
    EXPECT_EQ(handle, 0);
}

TEST_F(VcOpen, HandleTableLimitsAndInvalidHandles)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    std::vector<int> handles;
    for (int i = 0; i < 100; ++i) {
        std::string name = "rcs/f" + std::to_string(i);
        rcs_testing::write_file(name, "head;\n" + std::string(40, ' '));
        ASSERT_EQ(open(name.c_str(), kVcOpenRead), 0) << i;
        handles.push_back(handle);
    }
    EXPECT_EQ(open("rcs/a.c"), kVcTooManyOpen);
    for (int h : handles)
        EXPECT_EQ(vc_close_archive(h), 0);
    for (int h : {0, -1, 101, 1})
        EXPECT_EQ(vc_close_archive(h), kVcInvalidHandle) << h;
    std::uint16_t mode;
    EXPECT_EQ(vc_archive_info(0, kVcInfoFileMode, &mode, sizeof mode), kVcInvalidHandle);
}

TEST_F(VcOpen, HandlesBelongToTheirInstance)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    ASSERT_EQ(open("rcs/a.c", kVcOpenRead), 0);
    vc_set_caller_identity(77);
    EXPECT_EQ(vc_close_archive(handle), kVcInvalidCaller);
    ASSERT_EQ(vc_init(), 0);
    EXPECT_EQ(vc_close_archive(handle), kVcInvalidHandle);
    EXPECT_EQ(vc_term(), 0);
    EXPECT_EQ(vc_term(), kVcInvalidCaller);
    vc_set_caller_identity(0);
    EXPECT_EQ(vc_close_archive(handle), 0);
}

// An update open excludes other opens, so the second one can succeed only if vc_term really closed
// the first stream. The new vc_init also gives TearDown an instance to end.
TEST_F(VcOpen, TermClosesTheHandles)
{
    rcs_testing::write_file("rcs/a.c", rcs_testing::rcs_archive("a\n"));
    ASSERT_EQ(open("rcs/a.c"), 0);
    EXPECT_EQ(vc_term(), 0);
    ASSERT_EQ(vc_init(), 0);
    EXPECT_EQ(open("rcs/a.c"), 0);
    vc_close_archive(handle);
}

TEST_F(VcOpen, ArchiveInfoFileMode)
{
    const std::string plain = rcs_testing::rcs_archive("a\n");
    ASSERT_NE(plain.find("strict;"), std::string::npos);
    std::string loose = plain;
    loose.erase(loose.find(" strict;"), 8);
    struct {
        const char *name;
        std::string bytes;
        int open_status;
        int info_status;
        std::uint16_t mode;
    } cases[] = {
        {"rcs/strict.c", plain, 0, 0, 0444},
        {"rcs/loose.c", loose, 0, 0, 0644},
        {"rcs/zstrict.c", rcs_testing::compress_bytes(plain, 16), 0, 0, 0444},
        {"rcs/gzloose.c", rcs_testing::gzip_bytes(loose), 0, 0, 0644},
        {"rcs/marked.c", kEncryptMarker + rcs_testing::encipher(plain), 19, kVcIncorrectPassword, 0},
        {"rcs/cut.c", loose.substr(0, 40), 0, kVcUnexpectedEof, 0},
        {"rcs/bad.c", "head 1.1;\naccess ,;\n" + std::string(40, ' '), 0, kVcParseError, 0},
    };
    for (const auto &c : cases) {
        rcs_testing::write_file(c.name, c.bytes);
        chmod(c.name, 0644);
        ASSERT_EQ(open(c.name), c.open_status) << c.name;
        std::uint16_t mode = 0;
        EXPECT_EQ(vc_archive_info(handle, kVcInfoFileMode, &mode, sizeof mode), c.info_status) << c.name;
        if (c.info_status == 0) {
            EXPECT_EQ(mode, c.mode) << c.name;
        }
        EXPECT_EQ(vc_archive_info(handle, kVcInfoFileMode, &mode, 1), kVcBufferTooSmall);
        EXPECT_EQ(vc_archive_info(handle, 65, &mode, sizeof mode), kVcInvalidRequest);
        vc_close_archive(handle);
    }
}

TEST(VcInit, AllSlotsInUse)
{
    for (long id = 1; id <= kVcInstanceSlots; ++id) {
        vc_set_caller_identity(id);
        ASSERT_EQ(vc_init(), 0) << id;
    }
    vc_set_caller_identity(kVcInstanceSlots + 1);
    EXPECT_EQ(vc_init(), kVcSlotsInUse);
    EXPECT_EQ(vc_term(), kVcInvalidCaller);
    for (long id = 1; id <= kVcInstanceSlots; ++id) {
        vc_set_caller_identity(id);
        EXPECT_EQ(vc_term(), 0);
    }
    vc_set_caller_identity(0);
}

TEST(VcInit, UnregisteredCaller)
{
    EXPECT_EQ(vc_open_archive("a", 0, nullptr, nullptr, 0, nullptr, 0, nullptr, 2), kVcInvalidCaller);
    EXPECT_EQ(vc_read_config("rcs.rc"), kVcInvalidCaller);
    EXPECT_EQ(vc_set_option("a", "b"), kVcInvalidCaller);
    ASSERT_EQ(vc_init(), 0);
    EXPECT_EQ(vc_set_option(nullptr, "b"), kVcInvalidArgument);
    EXPECT_EQ(vc_set_option("Enforce", "b"), kVcInvalidArgument);
    EXPECT_EQ(vc_term(), 0);
    EXPECT_STREQ(vc_get_option("rcspath", "dflt"), "dflt");
}

TEST(VcInit, SystemFileUnderRootDir)
{
    rcs_testing::scratch_dir root;
    mkdir((root / "etc").c_str(), 0755);
    rcs_testing::write_file(root / "etc/rcs.rc", "enforcercspath=/sys/%f\nnocentury\n");
    setenv("ROOTDIR", (root.path() + "/").c_str(), 1);
    ASSERT_EQ(vc_init(), 0);
    unsetenv("ROOTDIR");
    EXPECT_STREQ(vc_get_option("rcspath", ""), "/sys/%f");
    EXPECT_EQ(vc_set_option("RCSPATH", "/env/%f"), kVcConfigEnforced);
    EXPECT_STREQ(vc_get_option("rcspath", ""), "/sys/%f");
    EXPECT_FALSE(vc_test_option("century"));
    EXPECT_TRUE(vc_test_option("writeprotect"));
    EXPECT_EQ(vc_term(), 0);
}

} // namespace
