/*
 * Tests the expander from both ends: short code streams packed by hand pin down single decoding
 * rules, and larger data compressed by lzw_compress must come back byte for byte. Most cases go
 * through the helper expand, whose result carries the return value of the open, the bytes
 * produced, the last read result and the error text. Tests that need a failing source, a call in
 * the wrong state or several records at once drive lzw_expand_open, lzw_expand_read and
 * lzw_expand_close directly. All input comes from literals or fixed seeds, so a failure repeats.
 */
#include "codec/lzw_expand.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "codec/lzw_compress.h"
#include "codec/testing/lzw_test_support.h"

namespace {

using codec_test::byte_vector;
using codec_test::bytes_of;
using codec_test::code_packer;
using codec_test::compress;
using codec_test::expand;
using codec_test::expand_result;

// These are header flag bytes, 0x89 and 0x90: block mode plus the maximum width. The width is only
// a ceiling, and codes start at 9 bits even under kBlock16.
constexpr unsigned char kBlock9 = 0x80 | 9;
constexpr unsigned char kBlock16 = 0x80 | 16;

// Every code is written at 9 bits, so the lists must hold values up to 511 and stay too short for
// the dictionary to outgrow that width.
byte_vector pack9(unsigned char flags, std::initializer_list<std::uint32_t> codes)
{
    code_packer packer(flags);
    for (std::uint32_t c : codes)
        packer.put(c, 9);
    return packer.finish();
}

TEST(LzwExpand, HeaderOnlyStreamIsEmpty)
{
    expand_result e = expand({0x1F, 0x9D, 0x90}, 100);
    EXPECT_EQ(e.opened, 1);
    EXPECT_TRUE(e.data.empty());
    EXPECT_EQ(e.last, 0);
}

TEST(LzwExpand, HeaderWidthsOutsideNineToSixteenFailAtOpen)
{
    struct test_case {
        unsigned char flags;
        const char *text;
    };
    // The width is the low five bits of the flag byte: 0x91 & 0x1F = 17, 0x88 & 0x1F = 8.
    const test_case cases[] = {
        {0x91, "compressed with 17 bits, can only handle 16 bits"},
        {0x9F, "compressed with 31 bits, can only handle 16 bits"},
        // Below 9 bits no code fits the dictionary.
        {0x88, "compressed with 8 bits, can only handle 16 bits"},
        {0x80, "compressed with 0 bits, can only handle 16 bits"},
    };
    for (const test_case &c : cases) {
        // Two body bytes follow the header, so the refusal can only come from the width and not
        // from input that ends early.
        expand_result e = expand({0x1F, 0x9D, c.flags, 0x41, 0x00}, 100);
        EXPECT_EQ(e.opened, -1) << int(c.flags);
        EXPECT_EQ(e.error, c.text);
    }
    // The expander stays closed: the next open works.
    EXPECT_EQ(expand(compress(bytes_of("abc"), 12), 10).data, bytes_of("abc"));
}

TEST(LzwExpand, HandMadeCodeStreams)
{
    struct test_case {
        const char *label;
        byte_vector stream;
        std::string output; // expected bytes when error is empty
        const char *error;
    };
    // In block mode 256 is the clear code and the first new entry is 257; without it the first is
    // 256. So {97, 257} names the entry still being built: "a" plus its own first byte gives "aa",
    // "aaa" in all, while 258 lies one too far. For the first code 300 & 0xFF = 0x2C. That
    // expected text is split in two literals because "\x2Ca" would be read as one hex escape.
    const test_case cases[] = {
        {"code being defined", pack9(kBlock16, {97, 257}), "aaa", ""},
        {"code past the next entry", pack9(kBlock16, {97, 258}), "", "compressed file is corrupt"},
        {"far past", pack9(kBlock16, {97, 98, 511}), "", "compressed file is corrupt"},
        {"256 is a code without block mode", pack9(0x10, {97, 98, 256}), "abab", ""},
        {"256 being defined without block mode", pack9(0x10, {120, 256}), "xxx", ""},
        {"first code keeps its low 8 bits", pack9(kBlock16, {300, 97}),
         "\x2C"
         "a",
         ""},
        // After a clear code only bytes and the entry being defined are valid:
        // stale entries of the old dictionary are refused.
        {"stale entry after clear",
         [] {
             // These four codes define 257 "ab", 258 "ba" and 259 "abb", so the 259 sent after the
             // clear code did exist in the old dictionary.
             code_packer p(kBlock16);
             for (std::uint32_t c : {97u, 98u, 257u, 258u})
                 p.put(c, 9);
             p.new_group();
             p.put(256, 9);
             p.new_group();
             p.put(259, 9);
             return p.finish();
         }(),
         "", "compressed file is corrupt"},
        {"clear then valid codes",
         [] {
             // 97, 98, 257 give "abab" before the clear. Afterwards 120, 121 define 257 anew as
             // "xy", so the same code now yields "xy". Had the zero codes been decoded, NUL bytes
             // would appear in the output.
             code_packer p(kBlock16);
             for (std::uint32_t c : {97u, 98u, 257u, 256u})
                 p.put(c, 9);
             for (int i = 0; i < 3; ++i)
                 p.put(0, 9); // the rest of the group is dropped
             p.new_group();
             for (std::uint32_t c : {120u, 121u, 257u})
                 p.put(c, 9);
             return p.finish();
         }(),
         "ababxyxy", ""},
    };
    for (const test_case &c : cases) {
        expand_result e = expand(c.stream, 1000);
        EXPECT_EQ(e.opened, 1) << c.label;
        // For a corrupt stream only the result and the text are compared; the bytes produced
        // before the error are not.
        if (*c.error) {
            EXPECT_EQ(e.last, -1) << c.label;
            EXPECT_EQ(e.error, c.error) << c.label;
        } else {
            EXPECT_EQ(e.last, 0) << c.label;
            EXPECT_EQ(e.data, bytes_of(c.output)) << c.label;
        }
    }
}

TEST(LzwExpand, ErrorIsSticky)
{
    // When 400 arrives the entry being defined is 258, so it is refused. The valid 97 behind it
    // would give a byte if a later read resumed decoding.
    codec_test::memory_source source(pack9(kBlock16, {97, 98, 400, 97}));
    lzw_expander ex;
    ASSERT_EQ(lzw_expand_open(ex, codec_test::byte_source_read, &source), 1);
    unsigned char buffer[10];
    // The result is -1 and not 2, although 97 and 98 precede the bad code: the error takes the
    // place of a partial count.
    EXPECT_EQ(lzw_expand_read(ex, buffer, 10), -1);
    EXPECT_EQ(lzw_expand_read(ex, buffer, 10), -1);
    EXPECT_STREQ(lzw_expand_error(ex), "compressed file is corrupt");
    EXPECT_EQ(lzw_expand_close(ex, 0), 0);
}

TEST(LzwExpand, ReadSizesAndInputPiecesGiveTheSameBytes)
{
    byte_vector data = codec_test::mixed_bytes(400000, 11);
    for (int bits : {9, 14, 16}) {
        byte_vector stream = compress(data, bits);
        expand_result blocks = expand(stream, 2048);
        EXPECT_EQ(blocks.data, data) << bits;
        // Sizes 1 and 7 make the output stop inside strings, so the rest must be held over to the
        // next call.
        EXPECT_EQ(expand(stream, 1).data, data) << bits;
        EXPECT_EQ(expand(stream, 7).data, data) << bits;
        // A read function that delivers 3 bytes at a time: every group is short
        // and is completed by the following calls.
        EXPECT_EQ(expand(stream, 2048, 3).data, data) << bits;
    }
}

TEST(LzwExpand, LongStringsGrowTheStack)
{
    // In a run each code stands for a string one byte longer than the last: 1 + 2 + ... + 1999 =
    // 1999000, so strings reach 1999 bytes here.
    byte_vector run(2000000, 'z');
    byte_vector stream = compress(run, 16);
    EXPECT_EQ(expand(stream, 1).data, run);
    EXPECT_EQ(expand(stream, 1999).data, run);
}

TEST(LzwExpand, NineBitStreamsPastTheFirstDictionary)
{
    byte_vector data = codec_test::mixed_bytes(100000, 12);
    byte_vector stream = compress(data, 9);
    ASSERT_EQ(stream[2], kBlock9);
    EXPECT_EQ(expand(stream, 4096).data, data);
}

TEST(LzwExpand, StateErrors)
{
    lzw_expander ex;
    unsigned char buffer[4];
    EXPECT_EQ(lzw_expand_read(ex, buffer, 4), -1);
    EXPECT_STREQ(lzw_expand_error(ex), "not initialized");
    EXPECT_EQ(lzw_expand_close(ex, 0), -1);

    codec_test::memory_source source(compress(bytes_of("abc"), 12));
    ASSERT_EQ(lzw_expand_open(ex, codec_test::byte_source_read, &source), 1);
    EXPECT_EQ(lzw_expand_open(ex, codec_test::byte_source_read, &source), -1);
    EXPECT_STREQ(lzw_expand_error(ex), "not closed");
    // The refused second open must leave the running stream untouched. A count below the 4 asked
    // for is not the end; only 0 is.
    EXPECT_EQ(lzw_expand_read(ex, buffer, 4), 3);
    EXPECT_EQ(lzw_expand_read(ex, buffer, 4), 0);
    EXPECT_EQ(lzw_expand_read(ex, buffer, 4), 0);
    EXPECT_EQ(lzw_expand_close(ex, 0), 0);
    EXPECT_EQ(lzw_expand_close(ex, 0), -1);
}

TEST(LzwExpand, ReadFailureIsAnError)
{
    byte_vector stream = compress(codec_test::text_bytes(50000, 13), 16);
    codec_test::memory_source source(stream);
    source.fail_at = stream.size() / 2;
    lzw_expander ex;
    ASSERT_EQ(lzw_expand_open(ex, codec_test::byte_source_read, &source), 1);
    std::vector<unsigned char> buffer(4096);
    int got;
    // Bytes ahead of the failure may still be delivered. The loop must then end with -1, since 0
    // would pass a cut stream off as complete.
    while ((got = lzw_expand_read(ex, buffer.data(), 4096)) > 0) {
    }
    EXPECT_EQ(got, -1);
    EXPECT_STREQ(lzw_expand_error(ex), "unexpected end of file");
    lzw_expand_close(ex, 0);
}

TEST(LzwExpand, StreamsOpenAtOnceKeepTheirOwnState)
{
    // Two streams read in turn, a little of each at a time: one ends
    // cleanly, the other's input fails halfway; a third record's open fails.
    byte_vector text = codec_test::text_bytes(120000, 14);
    byte_vector mixed = codec_test::mixed_bytes(150000, 15);
    codec_test::memory_source good(compress(text, 16), 5);
    codec_test::memory_source cut(compress(mixed, 12));
    cut.fail_at = cut.data.size() / 2;
    codec_test::memory_source narrow(byte_vector {0x1F, 0x9D, 0x88});
    lzw_expander a, b, c;
    ASSERT_EQ(lzw_expand_open(a, codec_test::byte_source_read, &good), 1);
    ASSERT_EQ(lzw_expand_open(b, codec_test::byte_source_read, &cut), 1);
    EXPECT_EQ(lzw_expand_open(c, codec_test::byte_source_read, &narrow), -1);
    codec_test::pull_result from_a, from_b;
    // The unequal read sizes, 997 and 13, keep the two streams at unrelated positions, so any
    // state shared between records would spoil the data.
    while (from_a.more() || from_b.more()) {
        from_a.step([&](void *buffer, int count) { return lzw_expand_read(a, buffer, count); }, 997);
        from_b.step([&](void *buffer, int count) { return lzw_expand_read(b, buffer, count); }, 13);
    }
    EXPECT_EQ(from_a.last, 0);
    EXPECT_EQ(from_a.data, text);
    EXPECT_STREQ(lzw_expand_error(a), "");
    EXPECT_EQ(from_b.last, -1);
    // This must stop the test before std::equal, which takes its length from the first range and
    // would run past the end of mixed.
    ASSERT_LT(from_b.data.size(), mixed.size());
    EXPECT_TRUE(std::equal(from_b.data.begin(), from_b.data.end(), mixed.begin()));
    EXPECT_STREQ(lzw_expand_error(b), "unexpected end of file");
    // Checked before the close below, which sets error 1 on a closed record.
    EXPECT_STREQ(lzw_expand_error(c), "compressed with 8 bits, can only handle 16 bits");
    EXPECT_EQ(lzw_expand_close(a, 0), 0);
    EXPECT_EQ(lzw_expand_close(b, 0), 0);
    EXPECT_EQ(lzw_expand_close(c, 0), -1);
}

TEST(LzwExpand, StreamsWithoutTheLzwMagicGoToTheGzipReader)
{
    // Not compressed at all: 0 and "not in compressed format".
    for (const byte_vector &plain : {bytes_of("head 1.1;\n"), byte_vector {}, byte_vector {0x1F}}) {
        expand_result e = expand(plain, 100);
        // A lone 0x1F could still begin a gzip stream, so running out there is an error, whereas
        // empty input is merely not compressed.
        if (plain.size() == 1) {
            EXPECT_EQ(e.opened, -1);
            EXPECT_EQ(e.error, "unexpected end of file");
        } else {
            EXPECT_EQ(e.opened, 0);
            EXPECT_EQ(e.error, "not in compressed format");
        }
    }
    // A truncated LZW header.
    EXPECT_EQ(expand({0x1F, 0x9D}, 100).opened, -1);

    // A gzip stream made by zlib reads through the expander.
    byte_vector data = codec_test::mixed_bytes(100000, 14);
    z_stream zs {};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // With deflateBound bytes of room, a single deflate call with Z_FINISH can complete the
    // stream.
    byte_vector gz(deflateBound(&zs, uLong(data.size())));
    zs.next_in = data.data();
    zs.avail_in = uInt(data.size());
    zs.next_out = gz.data();
    zs.avail_out = uInt(gz.size());
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    gz.resize(zs.total_out);
    deflateEnd(&zs);
    expand_result e = expand(gz, 1);
    EXPECT_EQ(e.opened, 1);
    EXPECT_EQ(e.data, data);
    EXPECT_EQ(e.last, 0);
}

// Damaged streams of every kind: random bytes after a valid header, valid
// streams cut short or with bytes flipped.  None may crash, hang or read
// out of bounds; each ends with 0 or -1.
TEST(LzwExpand, DamagedStreamsEndCleanly)
{
    codec_test::lcg_generator lcg(15);
    byte_vector good = compress(codec_test::mixed_bytes(60000, 16), 16);
    for (int round = 0; round < 300; ++round) {
        byte_vector stream;
        switch (round % 3) {
        case 0:
            stream = codec_test::random_bytes(lcg.next() % 5000, lcg.next());
            // The width runs over 9 to 16, so the open succeeds and the random bytes reach the
            // decoder.
            stream.insert(stream.begin(), {0x1F, 0x9D, std::uint8_t(0x80 | (9 + round % 8))});
            break;
        case 1:
            stream.assign(good.begin(), good.begin() + long(lcg.next() % good.size()));
            break;
        default:
            stream = good;
            // Flips start at offset 3, which keeps the header valid.
            for (int i = 0; i < 5; ++i)
                stream[3 + lcg.next() % (stream.size() - 3)] ^= 1 << (lcg.next() % 8);
            break;
        }
        expand_result e = expand(stream, int(1 + lcg.next() % 3000));
        EXPECT_EQ(e.opened, 1);
        // The format has no checksum, so damage that still decodes to valid codes ends with 0, and
        // the data itself is not compared.
        EXPECT_TRUE(e.last == 0 || (e.last == -1 && e.error == "compressed file is corrupt"))
            << round << " " << e.last << " " << e.error;
    }
}

} // namespace
