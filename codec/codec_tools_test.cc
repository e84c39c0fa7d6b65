// The codecs against the real tools: ncompress's compress and gzip.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "codec/gz_reader.h"
#include "codec/lzw_compress.h"
#include "codec/lzw_expand.h"
#include "codec/testing/lzw_test_support.h"
#include "testing/needs_tool.h"
#include "testing/files.h"
#include "testing/run.h"
#include "testing/scratch_dir.h"

namespace {

using codec_test::byte_vector;
using codec_test::compress;
using codec_test::expand;
using codec_test::filter;
using rcs_testing::read_bytes;
using rcs_testing::run_program;
using rcs_testing::run_result;
using rcs_testing::write_file;

struct tool_input {
    const char *label;
    byte_vector data;
};

std::vector<tool_input> inputs_for_compress()
{
    return {
        {"empty", {}},
        {"one byte", {'x'}},
        {"text", codec_test::text_bytes(5000, 31)},
        {"mixed", codec_test::mixed_bytes(300000, 32)},
        // Random data fills every dictionary many times over.
        {"random", codec_test::random_bytes(1000000, 33)},
        {"large mixed", codec_test::mixed_bytes(3000000, 34)},
    };
}

TEST(CodecTools, NcompressExpandsOurOutput)
{
    NEEDS_TOOLS("compress");
    for (const tool_input &input : inputs_for_compress()) {
        // Each input is compressed at each maximum code width from 9 to 16 and must come back
        // unchanged from the external tool.
        for (int bits = 9; bits <= 16; ++bits) {
            run_result r = filter({"compress", "-dc"}, compress(input.data, bits));
            ASSERT_EQ(r.status, 0) << input.label << " " << bits;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to millions of bytes;
            // the label and width identify the case.
            EXPECT_TRUE(codec_test::bytes_of(r.out) == input.data) << input.label << " " << bits;
        }
    }
}

TEST(CodecTools, WeExpandNcompressOutput)
{
    NEEDS_TOOLS("compress");
    const tool_input inputs[] = {
        {"text", codec_test::text_bytes(20000, 35)},
        {"mixed", codec_test::mixed_bytes(1000000, 36)},
        {"random", codec_test::random_bytes(400000, 37)},
    };
    for (const tool_input &input : inputs) {
        // ncompress's 9-bit streams past 256 codes are unreadable even to
        // ncompress; 9 bits is covered by our own compressor's output.
        for (int bits = 10; bits <= 16; ++bits) {
            byte_vector stream =
                codec_test::bytes_of(filter({"compress", "-c", "-b", std::to_string(bits)}, input.data).out);
            // The header byte read next is the third, so a shorter stream, such as the empty
            // output of a failed run, has to stop the test here.
            ASSERT_GE(stream.size(), 3u);
            // The low five bits of a .Z stream's third byte hold the maximum code width. Checking
            // them proves that the tool used the width asked for.
            ASSERT_EQ(stream[2] & 0x1F, bits);
            EXPECT_TRUE(expand(stream, 2048).data == input.data) << input.label << " " << bits;
            // Reading one byte per call must give the same data as large reads. The size limit
            // keeps these many calls to the small input.
            if (input.data.size() <= 20000) {
                EXPECT_TRUE(expand(stream, 1).data == input.data) << input.label << " " << bits;
            }
        }
    }
}

struct gz_read_result {
    int opened = 0;
    byte_vector data;
    int last = 0;
    std::string error;
};

// The stream goes through the same expand helper as the .Z streams above, not straight to gz_open.
gz_read_result gunzip(const byte_vector &stream, int read_size)
{
    codec_test::expand_result e = expand(stream, read_size);
    return {e.opened, e.data, e.last, e.error};
}

TEST(CodecTools, WeReadGzipFiles)
{
    rcs_testing::scratch_dir dir("codec-test");
    const std::string plain = dir / "file.txt";
    const std::string packed = dir / "file.txt.gz";
    byte_vector text = codec_test::text_bytes(200000, 38);
    byte_vector random = codec_test::random_bytes(200000, 39); // stored blocks
    struct test_case {
        const char *options;
        const byte_vector *data;
    };
    // The option -n leaves the file name out of the header, and the random data is there because
    // gzip stores what it cannot shrink.
    const test_case cases[] = {{"-6", &text}, {"-n", &text}, {"-1", &text}, {"-9", &text}, {"-9", &random}};
    for (const test_case &c : cases) {
        // gzip replaces the plain file with the packed one, so it has to be written anew in each
        // round.
        write_file(plain, *c.data);
        ASSERT_EQ(run_program({"gzip", "-f", c.options, plain}).status, 0);
        byte_vector stream = read_bytes(packed);
        std::remove(packed.c_str());
        // Byte 3 of a gzip header holds the flags, and bit 0x08 says that a file name follows.
        bool has_name = (stream[3] & 0x08) != 0;
        EXPECT_EQ(has_name, std::string(c.options) != "-n") << c.options;
        if (c.data == &random) {
            // Random data is kept in stored blocks (block type 0 in bits 1 and 2).
            std::size_t data_at = 10;
            // The fixed header is 10 bytes, and the name follows with its NUL. The loop steps past
            // that NUL: "file.txt" fills bytes 10 to 17, the NUL is byte 18 and the data starts at
            // 19.
            if (has_name)
                while (data_at < stream.size() && stream[data_at++] != 0) {
                }
            ASSERT_LT(data_at, stream.size());
            // The shift drops bit 0, which marks the last block, so the check holds whether or not
            // this first block is also the last.
            EXPECT_EQ((stream[data_at] >> 1) & 3, 0);
        }
        gz_read_result blocks = gunzip(stream, 2048);
        EXPECT_EQ(blocks.opened, 1) << c.options;
        EXPECT_TRUE(blocks.data == *c.data) << c.options;
        EXPECT_TRUE(gunzip(stream, 1).data == *c.data) << c.options;
    }

    write_file(plain, text);
    ASSERT_EQ(run_program({"gzip", "-f", plain}).status, 0);
    byte_vector stream = read_bytes(packed);
    // A damaged trailer is not noticed.
    byte_vector damaged = stream;
    // The trailer is the last 8 bytes, a CRC-32 and the length of the plain data. Zeroing it in
    // place leaves the compressed blocks whole.
    for (std::size_t i = damaged.size() - 8; i < damaged.size(); ++i)
        damaged[i] = 0;
    EXPECT_TRUE(gunzip(damaged, 2048).data == text);
    // A stream cut inside a block is.
    byte_vector cut(stream.begin(), stream.begin() + long(stream.size() / 2));
    // Half of the stream ends well inside the compressed data, so the reader runs out of input
    // before the final block ends and the last read must return -1.
    gz_read_result r = gunzip(cut, 2048);
    EXPECT_EQ(r.last, -1);
    EXPECT_EQ(r.error, "unexpected end of file");
}

} // namespace
