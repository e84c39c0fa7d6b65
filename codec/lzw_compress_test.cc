#include "codec/lzw_compress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "codec/testing/lzw_test_support.h"

namespace {

using codec_test::byte_vector;
using codec_test::bytes_of;
using codec_test::compress;
using codec_test::write_sink;

TEST(LzwCompress, WidthOutsideNineToSixteenFailsAndWritesNothing)
{
    for (int bits : {0, 8, 17, 31}) {
        lzw_compressor compressor;
        byte_vector sink;
        EXPECT_EQ(lzw_compress_open(compressor, write_sink, &sink, bits), -1) << bits;
        EXPECT_STREQ(lzw_compress_error(compressor), "bits must be from 9 to 16");
        EXPECT_TRUE(sink.empty());
    }
}

TEST(LzwCompress, FixedOutputOfSmallInputs)
{
    struct test_case {
        const char *input;
        int bits;
        byte_vector expected;
    };
    const test_case cases[] = {
        {"", 14, {0x1F, 0x9D, 0x8E}},
        {"", 9, {0x1F, 0x9D, 0x89}},
        {"A", 16, {0x1F, 0x9D, 0x90, 0x41, 0x00}},
        {"head ", 16, {0x1F, 0x9D, 0x90, 0x68, 0xCA, 0x84, 0x21, 0x03, 0x02}},
        // Codes 97, 257 ("aa", defined by the first two bytes), 97.
        {"aaaa", 12, {0x1F, 0x9D, 0x8C, 0x61, 0x02, 0x86, 0x01}},
    };
    for (const test_case &c : cases) {
        lzw_compressor compressor;
        EXPECT_EQ(compress(compressor, bytes_of(c.input), c.bits), c.expected) << c.input << " " << c.bits;
        EXPECT_STREQ(lzw_compress_error(compressor), "");
    }
}

// The bytes written, pinned by their length and CRC-32: a change inside the
// compressor must leave them as they are, so that an archive vandrel
// compresses again keeps its bytes from one release to the next.
TEST(LzwCompress, OutputBytesArePinned)
{
    const byte_vector inputs[] = {codec_test::text_bytes(300000, 41), codec_test::mixed_bytes(300000, 42),
                                  codec_test::random_bytes(200000, 43)};
    struct test_case {
        int input;
        int bits;
        std::size_t size;
        uLong crc;
    };
    const test_case cases[] = {
        {0, 9, 168438, 0x00B6E341u},  {0, 10, 99524, 0x2004806Bu},  {0, 12, 74653, 0x7FB5B66Bu},
        {0, 13, 68330, 0x8E21E25Cu},  {0, 15, 58641, 0x2B17F24Au},  {0, 16, 58083, 0xBC03C4D6u},
        {1, 9, 129356, 0x5781AB04u},  {1, 10, 110050, 0x31014408u}, {1, 12, 112800, 0xE2E11DDCu},
        {1, 13, 117221, 0xCB61021Du}, {1, 15, 120643, 0xEC93623Fu}, {1, 16, 116498, 0x5D2AEE47u},
        {2, 9, 232391, 0x7B470D5Au},  {2, 10, 242882, 0x9A6EA8B7u}, {2, 12, 274488, 0xE5D3583Du},
        {2, 13, 287729, 0xEC81EE08u}, {2, 15, 289501, 0xF3A09DECu}, {2, 16, 279523, 0x57B14D67u},
    };
    for (const test_case &c : cases) {
        byte_vector out = compress(inputs[c.input], c.bits);
        EXPECT_EQ(out.size(), c.size) << c.input << " " << c.bits;
        EXPECT_EQ(crc32(0, out.data(), uInt(out.size())), c.crc) << c.input << " " << c.bits;
    }
}

TEST(LzwCompress, SavedSpaceInHundredthsOfAPercent)
{
    int saved = 0;
    // Nothing written: 3 bytes out against 1 counted in.
    compress({}, 16, SIZE_MAX, &saved);
    EXPECT_EQ(saved, -20000);
    // 5 in, 9 out.
    compress(bytes_of("head "), 16, SIZE_MAX, &saved);
    EXPECT_EQ(saved, -8000);
    // Small gains: (in - out) * 10000 / in.
    byte_vector text = codec_test::text_bytes(20000, 1);
    byte_vector out = compress(text, 12, SIZE_MAX, &saved);
    EXPECT_EQ(saved, int((20000 - std::int64_t(out.size())) * 10000 / 20000));
    // Large gains are divided first to stay within 32 bits.
    byte_vector run(3000000, 'x');
    out = compress(run, 16, SIZE_MAX, &saved);
    std::int64_t diff = 3000000 - std::int64_t(out.size());
    ASSERT_GE(diff, 214749);
    EXPECT_EQ(saved, int(diff / (3000000 / 10000)));
}

TEST(LzwCompress, PiecesDoNotChangeTheOutput)
{
    byte_vector data = codec_test::mixed_bytes(300000, 2);
    for (int bits : {9, 12, 16}) {
        byte_vector whole = compress(data, bits);
        EXPECT_EQ(compress(data, bits, 1), whole) << bits;
        EXPECT_EQ(compress(data, bits, 4093), whole) << bits;
    }
}

// Offset of the first clear code in the output for random data.  Width n
// carries 2^(n-1) codes (the code after which entry 2^n is defined ends
// it); the last width carries the codes up to the one that finds the
// dictionary full.  Each count is a multiple of 8, so no group is padded.
std::size_t clear_code_offset(int maxbits)
{
    std::size_t limit = maxbits == 16 ? 61440 : std::size_t(1) << maxbits;
    std::size_t bits = 0;
    for (int n = 9; n < maxbits; ++n)
        bits += (std::size_t(1) << (n - 1)) * std::size_t(n);
    bits += (limit - (std::size_t(1) << (maxbits - 1))) * std::size_t(maxbits);
    return 3 + bits / 8;
}

TEST(LzwCompress, FullDictionaryClearsAndPadsTheGroup)
{
    byte_vector data = codec_test::random_bytes(400000, 3);
    for (int bits : {9, 12, 16}) {
        byte_vector out = compress(data, bits);
        std::size_t at = clear_code_offset(bits);
        // The clear code is 10 bits wide at 9 bits, else maxbits wide.
        int width = bits == 9 ? 10 : bits;
        ASSERT_GE(out.size(), at + std::size_t(width)) << bits;
        byte_vector expected(std::size_t(width), 0);
        expected[1] = 0x01; // 256, least significant bit first
        EXPECT_EQ(byte_vector(out.begin() + long(at), out.begin() + long(at) + width), expected) << bits;
    }
}

TEST(LzwCompress, StateErrors)
{
    lzw_compressor c;
    byte_vector sink;
    EXPECT_EQ(lzw_compress_write(c, "x", 1), -1);
    EXPECT_STREQ(lzw_compress_error(c), "compress not initialized");
    EXPECT_EQ(lzw_compress_close(c, 0), 0);
    EXPECT_STREQ(lzw_compress_error(c), "compress not initialized");

    ASSERT_EQ(lzw_compress_open(c, write_sink, &sink, 12), 0);
    EXPECT_EQ(lzw_compress_open(c, write_sink, &sink, 12), -1);
    EXPECT_STREQ(lzw_compress_error(c), "compression not closed");
    EXPECT_EQ(lzw_compress_write(c, "abc", 0), 0);
    EXPECT_EQ(lzw_compress_write(c, "abc", 3), 0);
    EXPECT_STREQ(lzw_compress_error(c), "");
    lzw_compress_close(c, 0);
    EXPECT_EQ(sink, compress(bytes_of("abc"), 12));
}

TEST(LzwCompress, StreamsOpenAtOnceKeepTheirOwnState)
{
    // Two streams fed in turn give what each gives alone; a failed open of
    // one record leaves the other's error empty.
    byte_vector text = codec_test::text_bytes(200000, 5);
    byte_vector mixed = codec_test::mixed_bytes(180000, 6);
    lzw_compressor a, b;
    byte_vector out_a, out_b;
    ASSERT_EQ(lzw_compress_open(a, write_sink, &out_a, 9), 0);
    ASSERT_EQ(lzw_compress_open(b, write_sink, &out_b, 16), 0);
    for (std::size_t at = 0; at < std::max(text.size(), mixed.size()); at += 1000) {
        if (at < text.size())
            lzw_compress_write(a, text.data() + at, int(std::min<std::size_t>(1000, text.size() - at)));
        if (at < mixed.size())
            lzw_compress_write(b, mixed.data() + at, int(std::min<std::size_t>(1000, mixed.size() - at)));
    }
    EXPECT_EQ(lzw_compress_open(b, write_sink, &out_b, 12), -1);
    EXPECT_STREQ(lzw_compress_error(b), "compression not closed");
    EXPECT_STREQ(lzw_compress_error(a), "");
    lzw_compress_close(a, 0);
    lzw_compress_close(b, 0);
    EXPECT_EQ(out_a, compress(text, 9));
    EXPECT_EQ(out_b, compress(mixed, 16));
}

TEST(LzwCompress, TablesKeptForAnyLaterWidth)
{
    byte_vector data = codec_test::mixed_bytes(200000, 4);
    lzw_compressor compressor;
    for (int bits : {16, 9, 13, 16, 10}) {
        byte_vector out = compress(compressor, data, bits); // closes with keep = 1
        codec_test::expand_result e = codec_test::expand(out, 4096);
        EXPECT_EQ(e.data, data) << bits;
    }
    // keep = 0 frees the tables; the next open allocates them again.
    byte_vector sink;
    ASSERT_EQ(lzw_compress_open(compressor, write_sink, &sink, 16), 0);
    lzw_compress_close(compressor, 0);
    EXPECT_EQ(codec_test::expand(compress(compressor, data, 14), 100).data, data);
}

} // namespace
