/*
 * Builds gzip streams in memory with zlib's deflate, reads them back through the gzip reader and
 * compares data, return values and error texts. gzip_stream puts a chosen header in front of the
 * output of raw_deflate and adds the trailer; inflate_stream opens, drains and closes a reader and
 * returns what it saw. Tests that need damage change or cut the finished bytes, so they depend on
 * the layout: 10 fixed header bytes, optional fields, deflate data, 8 trailer bytes. Tests about
 * read failures, interleaved streams and wrong call order drive the reader directly.
 */
#include "codec/gz_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "codec/lzw_expand.h"
#include "codec/testing/lzw_test_support.h"

namespace {

using codec_test::byte_vector;
using codec_test::bytes_of;

// Window bits of -15 leave out zlib's own header and checksum, as the gzip wrapper is added by
// gzip_stream. The buffer is sized from deflateBound so that a single Z_FINISH call can complete
// the stream.
byte_vector raw_deflate(const byte_vector &data, int level)
{
    z_stream zs {};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    byte_vector out(deflateBound(&zs, uLong(data.size())) + 16);
    zs.next_in = const_cast<unsigned char *>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// flags alone decides which optional fields are written: a name without bit 0x08 is left out of
// the stream.
struct gz_header {
    unsigned char magic2 = 0x8B;
    unsigned char method = 8;
    unsigned char flags = 0;
    byte_vector extra;
    std::string name;
    std::string comment;
};

// A gzip stream: header, raw deflate data, CRC-32 and length.
byte_vector gzip_stream(const byte_vector &data, const gz_header &h = {}, int level = 6)
{
    // The six bytes after the flags are filler that the reader skips. Without optional fields the
    // deflate data therefore starts at index 10.
    byte_vector out = {0x1F, h.magic2, h.method, h.flags, 1, 2, 3, 4, 0, 3};
    if (h.flags & 0x04) {
        out.push_back(std::uint8_t(h.extra.size()));
        out.push_back(std::uint8_t(h.extra.size() >> 8));
        out.insert(out.end(), h.extra.begin(), h.extra.end());
    }
    // The + 1 takes in the terminating zero of c_str(), which is what ends the field for the
    // reader.
    if (h.flags & 0x08)
        out.insert(out.end(), h.name.c_str(), h.name.c_str() + h.name.size() + 1);
    if (h.flags & 0x10)
        out.insert(out.end(), h.comment.c_str(), h.comment.c_str() + h.comment.size() + 1);
    byte_vector body = raw_deflate(data, level);
    out.insert(out.end(), body.begin(), body.end());
    uLong crc = crc32(0, data.data(), uInt(data.size()));
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(crc >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(data.size() >> (8 * i)));
    return out;
}

// When gz_open does not return 1, data stays empty and last stays 0, so last == 0 proves a normal
// end only together with opened == 1.
struct inflate_result {
    int opened = 0;
    byte_vector data;
    int last = 0;
    std::string error;
};

// Reads a stream through gz_open and gz_read, read_size bytes per call.
inflate_result inflate_stream(const byte_vector &stream, int read_size)
{
    inflate_result r;
    byte_vector first(stream.begin(), stream.begin() + long(std::min<std::size_t>(3, stream.size())));
    // gz_open looks at three bytes whatever the stream's length, so a shorter stream is padded
    // with zeros.
    first.resize(3, 0);
    codec_test::memory_source source(
        byte_vector(stream.begin() + long(std::min<std::size_t>(3, stream.size())), stream.end()));
    gz_reader reader;
    r.opened = gz_open(reader, codec_test::byte_source_read, &source, first.data());
    if (r.opened != 1) {
        // A refused reader is still closed, so there is no gz_close on this path.
        r.error = gz_error(reader);
        return r;
    }
    codec_test::pull_result pulled;
    pulled.all([&](void *buffer, int count) { return gz_read(reader, buffer, count); }, read_size);
    r.data = std::move(pulled.data);
    r.last = pulled.last;
    // Must be fetched before gz_close, which resets the error on success.
    r.error = gz_error(reader);
    EXPECT_EQ(gz_close(reader, 1), 0);
    return r;
}

TEST(GzReader, HeaderForms)
{
    // 70000 bytes need more than two windows of 32768, so each header form is also read across
    // window refills.
    byte_vector data = codec_test::text_bytes(70000, 21);
    struct test_case {
        const char *label;
        gz_header header;
    };
    gz_header early;
    early.magic2 = 0x9E;
    gz_header named;
    named.flags = 0x08;
    named.name = "archive.c,v";
    gz_header everything;
    // Bit 0x01 adds no field, so the reader must accept it without skipping anything for it.
    everything.flags = 0x01 | 0x04 | 0x08 | 0x10;
    // A length of 300 needs both length bytes (0x2C, 0x01); a reader that used only the low one
    // would skip 44 bytes and lose its place.
    everything.extra = byte_vector(300, 0xAB);
    everything.name = "x";
    everything.comment = "a comment";
    const test_case cases[] = {{"plain", {}},
                               {"early magic", early},
                               {"name", named},
                               {"text flag, extra, name, comment", everything}};
    for (const test_case &c : cases) {
        inflate_result r = inflate_stream(gzip_stream(data, c.header), 2048);
        EXPECT_EQ(r.opened, 1) << c.label;
        EXPECT_EQ(r.data, data) << c.label;
        EXPECT_EQ(r.last, 0) << c.label;
    }
}

TEST(GzReader, RefusedHeaders)
{
    struct test_case {
        const char *label;
        byte_vector stream;
        int result;
        const char *error;
    };
    byte_vector data = bytes_of("head 1.1;\n");
    auto with_flags = [&](unsigned char flags) {
        gz_header h;
        h.flags = flags;
        return gzip_stream(data, h);
    };
    gz_header method7;
    method7.method = 7;
    gz_header bad_magic;
    bad_magic.magic2 = 0x9D;
    gz_header long_name;
    long_name.flags = 0x08;
    long_name.name = "a-long-working-file-name.c";
    byte_vector cut_name = gzip_stream(data, long_name);
    // Keeps the 10 fixed bytes and 4 letters of the name, so the input ends before the name's
    // closing zero.
    cut_name.resize(14);
    // Only a wrong first byte gives 0; the other refusals give -1. In the five-byte stream, three
    // bytes go to gz_open, and the source supplies the flags and just one of the six bytes that
    // follow.
    const test_case cases[] = {
        {"not 0x1F", bytes_of("head 1.1;\n"), 0, "not in compressed format"},
        {"second magic byte", gzip_stream(data, bad_magic), -1, "compression method not supported"},
        {"method 7", gzip_stream(data, method7), -1, "compression method not supported"},
        {"header checksum flag", with_flags(0x02), -1, "compression method not supported"},
        {"reserved flag 0x20", with_flags(0x20), -1, "compression method not supported"},
        {"reserved flag 0x80", with_flags(0x80), -1, "compression method not supported"},
        {"cut in the fixed part", byte_vector {0x1F, 0x8B, 0x08, 0x00, 0x01}, -1, "unexpected end of file"},
        {"cut in the name", cut_name, -1, "unexpected end of file"},
    };
    for (const test_case &c : cases) {
        inflate_result r = inflate_stream(c.stream, 100);
        EXPECT_EQ(r.opened, c.result) << c.label;
        EXPECT_EQ(r.error, c.error) << c.label;
    }
}

TEST(GzReader, LevelsAndStoredBlocks)
{
    byte_vector mixed = codec_test::mixed_bytes(300000, 22);
    // Level 0 stores the data uncompressed, so at least 300000 bytes pass through the 16384-byte
    // input buffer and it has to be refilled many times.
    for (int level : {0, 1, 9}) {
        inflate_result r = inflate_stream(gzip_stream(mixed, {}, level), 2048);
        EXPECT_EQ(r.data, mixed) << level;
    }
    // Even empty data has a last block, so opening succeeds and the first gz_read inflates nothing
    // and returns 0.
    inflate_result empty = inflate_stream(gzip_stream({}), 10);
    EXPECT_EQ(empty.opened, 1);
    EXPECT_TRUE(empty.data.empty());
    EXPECT_EQ(empty.last, 0);
}

TEST(GzReader, OneBytePerCallEqualsBlocks)
{
    byte_vector data = codec_test::mixed_bytes(120000, 23);
    byte_vector stream = gzip_stream(data);
    EXPECT_EQ(inflate_stream(stream, 1).data, data);
    EXPECT_EQ(inflate_stream(stream, 2048).data, data);
    // The request is larger than the window, so a call gives at most 32768 bytes: 120000 bytes
    // take at least four calls.
    EXPECT_EQ(inflate_stream(stream, 100000).data, data);
}

TEST(GzReader, TrailerIsNotChecked)
{
    byte_vector data = codec_test::text_bytes(50000, 24);
    byte_vector stream = gzip_stream(data);
    // XOR with a nonzero value changes each of the eight trailer bytes, so neither the CRC nor the
    // length is left intact.
    for (std::size_t i = stream.size() - 8; i < stream.size(); ++i)
        stream[i] ^= 0x5A;
    EXPECT_EQ(inflate_stream(stream, 2048).data, data);
    // Now the input ends right behind the last block. Inflate reports the end of the stream by
    // itself, so the missing trailer does not count as a cut.
    stream.resize(stream.size() - 8);
    inflate_result r = inflate_stream(stream, 2048);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(r.last, 0);
}

TEST(GzReader, DamagedDataFails)
{
    byte_vector data = codec_test::mixed_bytes(100000, 25);
    byte_vector stream = gzip_stream(data);
    // Cut inside a block.
    byte_vector cut(stream.begin(), stream.begin() + long(stream.size() / 2));
    inflate_result r = inflate_stream(cut, 2048);
    EXPECT_EQ(r.last, -1);
    EXPECT_EQ(r.error, "unexpected end of file");
    // Block type 3 does not exist.
    byte_vector reserved = gzip_stream(bytes_of("x"));
    // Index 10 is the first deflate byte, as this header has no optional fields. Bits are taken
    // from the lowest: 1 marks the last block, the next two give type 3. zlib's "invalid block
    // type" shares its error number with an unsupported method.
    reserved[10] = 0x07; // last block, type 3
    r = inflate_stream(reserved, 100);
    EXPECT_EQ(r.last, -1);
    EXPECT_EQ(r.error, "compression method not supported");
    // Flipped bits give one of the data error texts, never a crash.
    const std::string texts[] = {"incomplete huffman table", "incomplete literal tree",
                                 "incomplete distance tree", "compression method not supported",
                                 "more codes than bits",     "unexpected end of file"};
    codec_test::lcg_generator lcg(26);
    for (int round = 0; round < 200; ++round) {
        byte_vector bad = stream;
        // The index runs from 10 to size - 9, so the header and the 8 trailer bytes stay whole. Of
        // three flips at most two can cancel each other, so at least one bit is always changed.
        for (int i = 0; i < 3; ++i)
            bad[10 + lcg.next() % (bad.size() - 18)] ^= 1 << (lcg.next() % 8);
        r = inflate_stream(bad, int(1 + lcg.next() % 5000));
        // Damage need not be noticed: a changed literal may simply inflate to another byte, and
        // the checksum is not compared. Only rounds that fail are therefore checked.
        if (r.last == -1) {
            EXPECT_NE(std::find(std::begin(texts), std::end(texts), r.error), std::end(texts)) << r.error;
        }
    }
}

TEST(GzReader, ReadFailureIsUnexpectedEnd)
{
    // Random bytes hardly shrink under deflate, so the stream is far longer than 40000 bytes and
    // the last block is still unfinished at that point.
    byte_vector stream = gzip_stream(codec_test::random_bytes(100000, 27));
    codec_test::memory_source source(byte_vector(stream.begin() + 3, stream.end()));
    source.fail_at = 40000;
    gz_reader reader;
    ASSERT_EQ(gz_open(reader, codec_test::byte_source_read, &source, stream.data()), 1);
    std::vector<unsigned char> buffer(4096);
    int got;
    while ((got = gz_read(reader, buffer.data(), 4096)) > 0) {
    }
    // The reader treats a negative read result like the end of input, which inside a block becomes
    // the unexpected end error.
    EXPECT_EQ(got, -1);
    EXPECT_STREQ(gz_error(reader), "unexpected end of file");
    // A failed reader is still open, so closing it succeeds.
    EXPECT_EQ(gz_close(reader, 0), 0);
}

TEST(GzReader, StreamsOpenAtOnceKeepTheirOwnState)
{
    // Two readers and an expander holding a gzip stream, read in turn: the
    // second reader's stream is cut inside a block.
    byte_vector one = codec_test::text_bytes(90000, 28);
    byte_vector two = codec_test::mixed_bytes(120000, 29);
    byte_vector three = codec_test::text_bytes(70000, 30);
    byte_vector first_stream = gzip_stream(one), second_stream = gzip_stream(two),
                third_stream = gzip_stream(three);
    second_stream.resize(second_stream.size() / 2);
    codec_test::memory_source first(byte_vector(first_stream.begin() + 3, first_stream.end()));
    codec_test::memory_source second(byte_vector(second_stream.begin() + 3, second_stream.end()));
    // The expander reads the magic bytes itself, so its source holds the whole stream, while the
    // two readers' sources start at byte 3.
    codec_test::memory_source third(third_stream, 7);
    gz_reader a, b;
    lzw_expander c;
    ASSERT_EQ(gz_open(a, codec_test::byte_source_read, &first, first_stream.data()), 1);
    ASSERT_EQ(gz_open(b, codec_test::byte_source_read, &second, second_stream.data()), 1);
    ASSERT_EQ(lzw_expand_open(c, codec_test::byte_source_read, &third), 1);
    codec_test::pull_result from_a, from_b, from_c;
    // The three request sizes differ, so the windows run empty at different times and state shared
    // between the streams would show up as wrong data.
    while (from_a.more() || from_b.more() || from_c.more()) {
        from_a.step([&](void *buffer, int count) { return gz_read(a, buffer, count); }, 1500);
        from_b.step([&](void *buffer, int count) { return gz_read(b, buffer, count); }, 700);
        from_c.step([&](void *buffer, int count) { return lzw_expand_read(c, buffer, count); }, 31);
    }
    EXPECT_EQ(from_a.last, 0);
    EXPECT_EQ(from_a.data, one);
    EXPECT_STREQ(gz_error(a), "");
    EXPECT_EQ(from_b.last, -1);
    // The cut stream must yield a proper prefix of its data; what was inflated in the failing
    // round is not handed out.
    EXPECT_TRUE(from_b.data.size() < two.size() &&
                std::equal(from_b.data.begin(), from_b.data.end(), two.begin()));
    EXPECT_STREQ(gz_error(b), "unexpected end of file");
    EXPECT_EQ(from_c.last, 0);
    EXPECT_EQ(from_c.data, three);
    EXPECT_STREQ(lzw_expand_error(c), "");
    EXPECT_EQ(gz_close(a, 0), 0);
    EXPECT_EQ(gz_close(b, 0), 0);
    EXPECT_EQ(lzw_expand_close(c, 0), 0);
}

TEST(GzReader, StateErrors)
{
    gz_reader reader;
    unsigned char buffer[4];
    // A reader that was never opened refuses before it touches the buffer.
    EXPECT_EQ(gz_read(reader, buffer, 4), -1);
    EXPECT_STREQ(gz_error(reader), "not initialized");
    EXPECT_EQ(gz_close(reader, 0), -1);
    byte_vector stream = gzip_stream(bytes_of("abc"));
    codec_test::memory_source source(byte_vector(stream.begin() + 3, stream.end()));
    ASSERT_EQ(gz_open(reader, codec_test::byte_source_read, &source, stream.data()), 1);
    // The refused second open leaves the first stream as it was, which is why the first gz_close
    // at the end still returns 0 and only the second returns -1.
    EXPECT_EQ(gz_open(reader, codec_test::byte_source_read, &source, stream.data()), -1);
    EXPECT_STREQ(gz_error(reader), "not closed");
    // An expander that reads a gzip stream cannot be opened again either.
    codec_test::memory_source whole(stream);
    lzw_expander expander;
    ASSERT_EQ(lzw_expand_open(expander, codec_test::byte_source_read, &whole), 1);
    EXPECT_EQ(lzw_expand_open(expander, codec_test::byte_source_read, &whole), -1);
    EXPECT_STREQ(lzw_expand_error(expander), "not closed");
    EXPECT_EQ(lzw_expand_close(expander, 0), 0);
    EXPECT_EQ(gz_close(reader, 0), 0);
    EXPECT_EQ(gz_close(reader, 0), -1);
}

} // namespace
