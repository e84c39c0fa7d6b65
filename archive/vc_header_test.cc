// The admin section read through a handle by vc_archive_info: archives
// written by the real ci, whole and cut short at every byte of their admin
// section.
#include "archive/vc_archive.h"
#include "archive/vc_status.h"
#include "archive/testing/vc_fixtures.h"
#include "format/marker.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"
#include "testing/needs_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace {

class VcHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        NEEDS_TOOLS("ci", "compress");
        ASSERT_EQ(mkdir((dir_ / "rcs").c_str(), 0755), 0);
        ASSERT_EQ(vc_init(), 0);
    }
    void TearDown() override { vc_term(); }

    // Opens the bytes as an archive and asks for its mode: the status of
    // vc_archive_info, with the mode in *mode; minus the status of
    // vc_open_archive when the file gives no handle.
    int info(const std::string &bytes, std::uint16_t *mode)
    {
        const std::string path = dir_ / "rcs/a.c";
        rcs_testing::write_file(path, bytes);
        chmod(path.c_str(), 0644);
        char archive_name[256];
        char working_name[256];
        int handle = 0;
        int opened = vc_open_archive(path.c_str(), 0, nullptr, archive_name, sizeof archive_name,
                                     working_name, sizeof working_name, &handle, kVcOpenRead);
        if (opened != kVcSuccess && opened != kVcEncryptedFile)
            return -opened;
        int status = vc_archive_info(handle, kVcInfoFileMode, mode, sizeof *mode);
        vc_close_archive(handle);
        return status;
    }

    rcs_testing::scratch_dir dir_;
};

TEST_F(VcHeader, EveryCutOfTheAdminSectionIsAFault)
{
    const std::string whole = rcs_testing::rcs_archive("a\n");
    const std::size_t admin_end = whole.find("1.1\ndate");
    ASSERT_NE(admin_end, std::string::npos);
    ASSERT_NE(whole.find("comment"), std::string::npos) << "ci wrote no comment entry";
    std::uint16_t mode = 0;
    ASSERT_EQ(info(whole, &mode), 0);
    EXPECT_EQ(mode, 0444);
    // Shorter files are no archives to vc_open_archive.
    constexpr std::size_t kClassifiedBytes = 32;
    for (std::size_t n = kClassifiedBytes; n <= admin_end; ++n) {
        int status = info(whole.substr(0, n), &mode);
        EXPECT_EQ(status, kVcUnexpectedEof) << n << " bytes";
    }
}

TEST_F(VcHeader, CompressedFormsGiveTheSettings)
{
    const std::string strict = rcs_testing::rcs_archive(rcs_testing::sample_text());
    std::string loose = strict;
    loose.erase(loose.find(" strict;"), 8);
    struct {
        const char *label;
        std::string bytes;
        int status;
        std::uint16_t mode;
    } cases[] = {
        {"lzw strict", rcs_testing::compress_bytes(strict, 16), 0, 0444},
        {"lzw loose", rcs_testing::compress_bytes(loose, 14), 0, 0644},
        {"gzip strict", rcs_testing::gzip_bytes(strict), 0, 0444},
        {"lzw admin cut", rcs_testing::compress_bytes(strict.substr(0, 33), 16), kVcUnexpectedEof, 0},
        {"gzip admin cut", rcs_testing::gzip_bytes(loose.substr(0, 41)), kVcUnexpectedEof, 0},
        {"marked, no password", kEncryptMarker + rcs_testing::encipher(strict), kVcIncorrectPassword, 0},
    };
    for (const auto &c : cases) {
        std::uint16_t mode = 0;
        int status = info(c.bytes, &mode);
        EXPECT_EQ(status, c.status) << c.label;
        if (c.status == 0) {
            EXPECT_EQ(mode, c.mode) << c.label;
        }
    }
}

} // namespace
