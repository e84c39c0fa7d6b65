/*
 * Tests the gzip reader on streams built in memory. The header and trailer are put together by
 * hand and the body comes from zlib, so a test can choose each header field and damage a known
 * byte. Most tests pass such a stream to a helper that opens the reader, reads to the end, records
 * the outcome and closes it. The reader and the test source behind it are shared by the whole
 * program, so a test has to close what it opened before the next one starts.
 */
#include "codec/gz_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "codec/lzw_expand.h"
#include "codec/lzw_test_support.h"

namespace {

using codec_test::Bytes;
using codec_test::bytes_of;

// Compresses in a single call. The window bits of -15 leave out zlib's own header and checksum,
// which is the form of the body inside a gzip stream.
Bytes raw_deflate(const Bytes &data, int level)
{
    z_stream zs {};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest possible result, so one deflate call with Z_FINISH can reach
    // Z_STREAM_END without more output space.
    Bytes out(deflateBound(&zs, uLong(data.size())) + 16);
    zs.next_in = const_cast<unsigned char *>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Only the flags decide which optional fields are written; a name or comment without its flag bit
// is left out of the stream.
struct Header {
    unsigned char magic2 = 0x8B;
    unsigned char method = 8;
    unsigned char flags = 0;
    Bytes extra;
    std::string name;
    std::string comment;
};

// A gzip stream: header, raw deflate data, CRC-32 and length.
Bytes gzip_stream(const Bytes &data, const Header &h = {}, int level = 6)
{
    // The ten fixed bytes: two of magic, method, flags, four of modification time (1 to 4), extra
    // flags 0 and operating system 3.
    Bytes out = {0x1F, h.magic2, h.method, h.flags, 1, 2, 3, 4, 0, 3};
    if (h.flags & 0x04) {
        // Low byte first, as parse_header puts it together: a size of 300 is written as 0x2C,
        // 0x01.
        out.push_back(std::uint8_t(h.extra.size()));
        out.push_back(std::uint8_t(h.extra.size() >> 8));
        out.insert(out.end(), h.extra.begin(), h.extra.end());
    }
    // The extra one in the length takes in the closing zero of c_str(), which the reader needs to
    // find the end of the name.
    if (h.flags & 0x08)
        out.insert(out.end(), h.name.c_str(), h.name.c_str() + h.name.size() + 1);
    if (h.flags & 0x10)
        out.insert(out.end(), h.comment.c_str(), h.comment.c_str() + h.comment.size() + 1);
    Bytes body = raw_deflate(data, level);
    out.insert(out.end(), body.begin(), body.end());
    uLong crc = crc32(0, data.data(), uInt(data.size()));
    // The CRC and the length below are both written low byte first, which makes up the trailer of
    // eight bytes.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(crc >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(data.size() >> (8 * i)));
    return out;
}

// The last field holds the gz_read result that ended the loop: 0 at a normal end, -1 on an error.
// It stays 0 when the open was refused, so opened must be looked at first.
struct Inflated {
    int opened = 0;
    Bytes data;
    int last = 0;
    std::string error;
};

// Reads a stream through gz_open and gz_read, read_size bytes per call.
Inflated inflate_stream(const Bytes &stream, int read_size)
{
    Inflated r;
    Bytes first(stream.begin(), stream.begin() + long(std::min<std::size_t>(3, stream.size())));
    // gz_open takes exactly three bytes, so a shorter stream is padded with zeros.
    first.resize(3, 0);
    // The source begins at the fourth byte, since the reader expects its input to continue after
    // the three bytes it is given.
    codec_test::set_source(
        Bytes(stream.begin() + long(std::min<std::size_t>(3, stream.size())), stream.end()));
    r.opened = gz_open(codec_test::read_source, nullptr, first.data());
    if (r.opened != 1) {
        // A refused open leaves the reader closed, so returning without gz_close is right here.
        r.error = gz_error();
        return r;
    }
    std::vector<unsigned char> buffer(static_cast<std::size_t>(read_size));
    for (;;) {
        int got = gz_read(buffer.data(), read_size);
        if (got <= 0) {
            r.last = got;
            break;
        }
        r.data.insert(r.data.end(), buffer.begin(), buffer.begin() + got);
    }
    // Fetched before gz_close, which resets the error number.
    r.error = gz_error();
    EXPECT_EQ(gz_close(1), 0);
    return r;
}

// Each accepted header form must lead to the same data. At 70000 bytes the text is longer than two
// windows of 32768, so the reads also cross window refills.
TEST(GzReader, HeaderForms)
{
    Bytes data = codec_test::text_bytes(70000, 21);
    struct Case {
        const char *label;
        Header header;
    };
    Header early;
    early.magic2 = 0x9E;
    Header named;
    named.flags = 0x08;
    named.name = "archive.c,v";
    Header everything;
    // Bit 0x01 has no field of its own; the other three announce the extra field, the name and the
    // comment, so the reader must skip all of them in order.
    everything.flags = 0x01 | 0x04 | 0x08 | 0x10;
    // More than 255 bytes, so the high byte of the length matters as well.
    everything.extra = Bytes(300, 0xAB);
    everything.name = "x";
    everything.comment = "a comment";
    const Case cases[] = {{"plain", {}},
                          {"early magic", early},
                          {"name", named},
                          {"text flag, extra, name, comment", everything}};
    for (const Case &c : cases) {
        Inflated r = inflate_stream(gzip_stream(data, c.header), 2048);
        EXPECT_EQ(r.opened, 1) << c.label;
        EXPECT_EQ(r.data, data) << c.label;
        EXPECT_EQ(r.last, 0) << c.label;
    }
}

// Only a wrong first byte gives 0; every other refusal gives -1 with its own text.
TEST(GzReader, RefusedHeaders)
{
    struct Case {
        const char *label;
        Bytes stream;
        int result;
        const char *error;
    };
    Bytes data = bytes_of("head 1.1;\n");
    // No fields are written for these flags. None are needed, as the reader refuses them before it
    // reads past the flag byte.
    auto with_flags = [&](unsigned char flags) {
        Header h;
        h.flags = flags;
        return gzip_stream(data, h);
    };
    Header method7;
    method7.method = 7;
    Header bad_magic;
    // This is the second magic byte of an LZW stream, which gz_open does not take.
    bad_magic.magic2 = 0x9D;
    Header long_name;
    long_name.flags = 0x08;
    long_name.name = "a-long-working-file-name.c";
    Bytes cut_name = gzip_stream(data, long_name);
    // Fourteen bytes keep the fixed ten and the first four of the name, \"a-lo\", so the input
    // ends before the closing zero.
    cut_name.resize(14);
    const Case cases[] = {
        {"not 0x1F", bytes_of("head 1.1;\n"), 0, "not in compressed format"},
        {"second magic byte", gzip_stream(data, bad_magic), -1, "compression method not supported"},
        {"method 7", gzip_stream(data, method7), -1, "compression method not supported"},
        {"header checksum flag", with_flags(0x02), -1, "compression method not supported"},
        {"reserved flag 0x20", with_flags(0x20), -1, "compression method not supported"},
        {"reserved flag 0x80", with_flags(0x80), -1, "compression method not supported"},
        {"cut in the fixed part", Bytes {0x1F, 0x8B, 0x08, 0x00, 0x01}, -1, "unexpected end of file"},
        {"cut in the name", cut_name, -1, "unexpected end of file"},
    };
    for (const Case &c : cases) {
        Inflated r = inflate_stream(c.stream, 100);
        EXPECT_EQ(r.opened, c.result) << c.label;
        EXPECT_EQ(r.error, c.error) << c.label;
    }
}

// Level 0 makes deflate write stored blocks, while 1 and 9 write compressed ones.
TEST(GzReader, LevelsAndStoredBlocks)
{
    Bytes mixed = codec_test::mixed_bytes(300000, 22);
    for (int level : {0, 1, 9}) {
        Inflated r = inflate_stream(gzip_stream(mixed, {}, level), 2048);
        EXPECT_EQ(r.data, mixed) << level;
    }
    // A stream without data still opens, and its first read already returns 0.
    Inflated empty = inflate_stream(gzip_stream({}), 10);
    EXPECT_EQ(empty.opened, 1);
    EXPECT_TRUE(empty.data.empty());
    EXPECT_EQ(empty.last, 0);
}

TEST(GzReader, OneBytePerCallEqualsBlocks)
{
    Bytes data = codec_test::mixed_bytes(120000, 23);
    Bytes stream = gzip_stream(data);
    EXPECT_EQ(inflate_stream(stream, 1).data, data);
    EXPECT_EQ(inflate_stream(stream, 2048).data, data);
    // Asks for more than the window holds, so calls come back short and the helper must go by the
    // returned count.
    EXPECT_EQ(inflate_stream(stream, 100000).data, data);
}

TEST(GzReader, TrailerIsNotChecked)
{
    Bytes data = codec_test::text_bytes(50000, 24);
    Bytes stream = gzip_stream(data);
    // The exclusive or with a nonzero value changes every trailer byte for certain.
    for (std::size_t i = stream.size() - 8; i < stream.size(); ++i)
        stream[i] ^= 0x5A;
    EXPECT_EQ(inflate_stream(stream, 2048).data, data);
    // Even without a trailer the end is a normal one, since inflate stops at the last block.
    stream.resize(stream.size() - 8);
    Inflated r = inflate_stream(stream, 2048);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(r.last, 0);
}

TEST(GzReader, DamagedDataFails)
{
    Bytes data = codec_test::mixed_bytes(100000, 25);
    Bytes stream = gzip_stream(data);
    // Cut inside a block.
    Bytes cut(stream.begin(), stream.begin() + long(stream.size() / 2));
    Inflated r = inflate_stream(cut, 2048);
    EXPECT_EQ(r.last, -1);
    EXPECT_EQ(r.error, "unexpected end of file");
    // Block type 3 does not exist.
    Bytes reserved = gzip_stream(bytes_of("x"));
    // The header has no optional fields, so the deflate data starts at byte 10. In 0x07 the lowest
    // bit marks the last block and the next two bits give the type, 3.
    reserved[10] = 0x07; // last block, type 3
    r = inflate_stream(reserved, 100);
    EXPECT_EQ(r.last, -1);
    EXPECT_EQ(r.error, "compression method not supported");
    // Flipped bits give one of the data error texts, never a crash.
    const std::string texts[] = {"incomplete huffman table", "incomplete literal tree",
                                 "incomplete distance tree", "compression method not supported",
                                 "more codes than bits",     "unexpected end of file"};
    // The fixed seed makes every run damage the same bits, so a failure can be repeated.
    codec_test::Lcg lcg(26);
    for (int round = 0; round < 200; ++round) {
        Bytes bad = stream;
        // The offsets run from 10 to size - 9, which spares the header and the trailer. With 1018
        // bytes that is 10 to 1009, and the trailer starts at 1010.
        for (int i = 0; i < 3; ++i)
            bad[10 + lcg.next() % (bad.size() - 18)] ^= 1 << (lcg.next() % 8);
        r = inflate_stream(bad, int(1 + lcg.next() % 5000));
        // Damaged data may still decode to its end, and with the checksum unread nothing notices;
        // only a reported error is checked.
        if (r.last == -1) {
            EXPECT_NE(std::find(std::begin(texts), std::end(texts), r.error), std::end(texts)) << r.error;
        }
    }
}

// Random data hardly shrinks, so the stream is longer than the 40000 at which the source is set to
// fail. The reader treats a failed read like the end of input, hence the text expected below.
TEST(GzReader, ReadFailureIsUnexpectedEnd)
{
    Bytes stream = gzip_stream(codec_test::random_bytes(100000, 27));
    codec_test::set_source(Bytes(stream.begin() + 3, stream.end()));
    codec_test::source().fail_at = 40000;
    ASSERT_EQ(gz_open(codec_test::read_source, nullptr, stream.data()), 1);
    std::vector<unsigned char> buffer(4096);
    int got;
    while ((got = gz_read(buffer.data(), 4096)) > 0) {
    }
    EXPECT_EQ(got, -1);
    EXPECT_STREQ(gz_error(), "unexpected end of file");
    // A failed reader is still open, so this close must succeed.
    EXPECT_EQ(gz_close(0), 0);
}

// Starts from a closed reader and so depends on the tests before it having closed theirs.
TEST(GzReader, StateErrors)
{
    unsigned char buffer[4];
    EXPECT_EQ(gz_read(buffer, 4), -1);
    EXPECT_STREQ(gz_error(), "not initialized");
    EXPECT_EQ(gz_close(0), -1);
    Bytes stream = gzip_stream(bytes_of("abc"));
    codec_test::set_source(Bytes(stream.begin() + 3, stream.end()));
    ASSERT_EQ(gz_open(codec_test::read_source, nullptr, stream.data()), 1);
    // The second open is refused before it touches the reader's record, so the first stream stays
    // open until the close below.
    EXPECT_EQ(gz_open(codec_test::read_source, nullptr, stream.data()), -1);
    EXPECT_STREQ(gz_error(), "not closed");
    // The expander cannot hand a second stream to the open reader either.
    codec_test::set_source(stream);
    // The source holds the whole stream this time, because the expander reads the first bytes
    // itself.
    EXPECT_EQ(lzw_expand_open(codec_test::read_source, nullptr), -1);
    EXPECT_STREQ(lzw_expand_error(), "not closed");
    EXPECT_EQ(gz_close(0), 0);
    EXPECT_EQ(gz_close(0), -1);
}

} // namespace
