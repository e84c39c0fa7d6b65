#include "archive/vc_instance.h"
#include "archive/vc_status.h"
#include "testing/captured_stream.h"
#include "codec/lzw_compress.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string text(int code)
{
    char buf[1024];
    // A non-fatal check, since the ASSERT forms return without a value and do not compile in a
    // function that returns a string.
    EXPECT_EQ(vc_status_text(code, buf, sizeof buf), 0);
    return buf;
}

TEST(VcStatusText, ListedCodes)
{
    struct {
        int code;
        const char *text;
    } cases[] = {
        {0, "Success"},
        {5, "Done all items in list"},
        {6, "SHARE is not loaded, and is required for EZQ RCS"},
        {15, "Not a version control file"},
        {16, "PVCS archive"},
        {17, "SCCS archive"},
        {19, "Encrypted EZQ RCS file"},
        {28, "Invalid line in configuration options"},
        {58, "Cannot determine working file name"},
        {68, "EZQ RCS Project sandbox missing masterproject= setting"},
        {78, "Gzipped EZQ RCS archive"},
        {81, "Zipping error"},
        {201, "VC LIB cannot allocate local memory"},
        {203, "Cannot open archive"},
        {212, "Archive read error"},
        {214, "Temporary file write error"},
        {221, "Error not known"},
        {223, "Cannot access file to be checked in"},
        {230, "Cannot open file"},
        {232, "Total catastrophe.."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.code), c.text) << c.code;
}

TEST(VcStatusText, UnlistedCodesAreCatastrophes)
{
    // 222 and 231 lie between codes with texts of their own, so a lookup that picks a neighbouring
    // entry shows here.
    for (int code : {82, 150, 200, 222, 231, 233, -5, -1, 32767})
        EXPECT_EQ(text(code), "Total catastrophe..") << code;
}

TEST(VcStatusText, BufferRule)
{
    char buf[5];
    EXPECT_EQ(vc_status_text(0, buf, sizeof buf), kVcBufferTooSmall);
    EXPECT_STREQ(buf, "Succ");
    char exact[8];
    EXPECT_EQ(vc_status_text(0, exact, sizeof exact), 0);
    EXPECT_STREQ(exact, "Success");
    EXPECT_EQ(vc_status_text(0, nullptr, 10), kVcInvalidArgument);
    EXPECT_EQ(vc_status_text(0, buf, 0), kVcInvalidArgument);
}

int discard_write(void * /*context*/, const void *, int count)
{
    // Claims that all bytes were written, so the coder sees no output error.
    return count;
}

TEST(VcStatusText, CodecCodesCarryTheTextsOfTheStreamsThatFailed)
{
    vc_set_caller_identity(4243);
    vc_instance *inst = vc_take_slot();
    ASSERT_NE(inst, nullptr);
    lzw_compressor failed, working;
    ASSERT_EQ(lzw_compress_open(failed, discard_write, nullptr, 17), -1);
    vc_note_codec_error(kVcCompressError, lzw_compress_error(failed));
    ASSERT_EQ(lzw_compress_open(working, discard_write, nullptr, 12), 0);
    EXPECT_EQ(text(kVcCompressError), "bits must be from 9 to 16");
    EXPECT_EQ(text(kVcDecompressError), "");
    lzw_compress_close(working, 0);
    vc_note_codec_error(kVcCompressError, lzw_compress_error(working));
    EXPECT_EQ(text(kVcCompressError), "");
    vc_release_slot(inst);
    vc_set_caller_identity(0);
}

class VcReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        vc_set_program_name("vandrel");
        vc_set_caller_identity(4242);
        inst = vc_take_slot();
        ASSERT_NE(inst, nullptr);
    }
    void TearDown() override
    {
        vc_release_slot(inst);
        vc_set_caller_identity(0);
    }
    vc_instance *inst = nullptr;
};

TEST_F(VcReport, LineForms)
{
    struct {
        int code;
        int system_error;
        const char *fmt;
        std::string expected;
    } cases[] = {
        {0, 0, "No files provided", "vandrel: No files provided\n"},
        {0, ENOENT, "No files provided", "vandrel: No files provided\n"},
        {16, ENOENT, "foo.c: Opening archive", "vandrel: foo.c: Opening archive: PVCS archive\n"},
        {212, 0, "a: ", "vandrel: a: : Archive read error\n"},
        {212, EIO, "a: ", std::string("vandrel: a: : Archive read error: ") + std::strerror(EIO) + "\n"},
        {203, ENOENT, "x: Opening archive",
         std::string("vandrel: x: Opening archive: Cannot open archive: ") + std::strerror(ENOENT) + "\n"},
    };
    for (const auto &c : cases) {
        inst->system_error = c.system_error;
        rcs_testing::captured_stream capture(vc_set_report_stream);
        EXPECT_EQ(vc_report(c.code, "%s", c.fmt), 1);
        EXPECT_EQ(capture.take(), c.expected) << c.code;
    }
}

TEST_F(VcReport, CodeMinusOneUsesErrno)
{
    rcs_testing::captured_stream capture(vc_set_report_stream);
    errno = EACCES;
    vc_report(-1, "%s", "f");
    EXPECT_EQ(capture.take(), std::string("vandrel: f: ") + std::strerror(EACCES) + "\n");
}

TEST_F(VcReport, LongMessagesAreWhole)
{
    std::string longname(4095, 'x');
    rcs_testing::captured_stream capture(vc_set_report_stream);
    vc_report(kVcArchiveMissing, "%s: Opening archive", longname.c_str());
    EXPECT_EQ(capture.take(), "vandrel: " + longname + ": Opening archive: Archive does not exist\n");
}

} // namespace
