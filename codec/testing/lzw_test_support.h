// Helpers of the codec tests: byte sources and sinks behind the codecs'
// callbacks, test data, a packer for hand-made code streams and the real
// tools as filters.
#ifndef CODEC_TESTING_LZW_TEST_SUPPORT_H
#define CODEC_TESTING_LZW_TEST_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/lzw_compress.h"
#include "codec/lzw_expand.h"
#include "testing/byte_source.h"
#include "testing/run.h"

namespace codec_test {

using byte_vector = std::vector<unsigned char>;

inline byte_vector bytes_of(const std::string &text)
{
    return byte_vector(text.begin(), text.end());
}

// Sink of the compressor: the context is the Bytes it appends to.
inline int write_sink(void *context, const void *buffer, int count)
{
    byte_vector &sink = *static_cast<byte_vector *>(context);
    const unsigned char *p = static_cast<const unsigned char *>(buffer);
    sink.insert(sink.end(), p, p + count);
    return count;
}

// Source of the expander and the gzip reader.
using memory_source = rcs_testing::byte_source;
using rcs_testing::byte_source_read;

// Deterministic pseudo-random numbers.
struct lcg_generator {
    std::uint64_t state;
    explicit lcg_generator(std::uint64_t seed) : state(seed * 2862933555777941757ULL + 3037000493ULL) { }
    std::uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state >> 33);
    }
};

inline byte_vector random_bytes(std::size_t size, std::uint64_t seed)
{
    lcg_generator lcg(seed);
    byte_vector out(size);
    for (auto &b : out)
        b = std::uint8_t(lcg.next());
    return out;
}

// Text-like data from a small vocabulary, with line breaks.
inline byte_vector text_bytes(std::size_t size, std::uint64_t seed)
{
    static const char *const words[] = {"revision", "archive", "head", "branch", "delta",   "log",
                                        "the",      "of",      "a",    "lock",   "strict",  "@@",
                                        "1.2",      "text",    "date", "author", "symbols", ";"};
    lcg_generator lcg(seed);
    byte_vector out;
    while (out.size() < size) {
        const char *w = words[lcg.next() % (sizeof words / sizeof *words)];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        out.push_back(lcg.next() % 9 == 0 ? '\n' : ' ');
    }
    out.resize(size);
    return out;
}

// Text, random bytes and runs in turn, in pieces of 4 to 20 KB.
inline byte_vector mixed_bytes(std::size_t size, std::uint64_t seed)
{
    lcg_generator lcg(seed);
    byte_vector out;
    while (out.size() < size) {
        std::size_t piece = 4096 + lcg.next() % 16384;
        byte_vector part;
        switch (lcg.next() % 3) {
        case 0:
            part = text_bytes(piece, lcg.next());
            break;
        case 1:
            part = random_bytes(piece, lcg.next());
            break;
        default:
            part.assign(piece, std::uint8_t(lcg.next()));
            break;
        }
        out.insert(out.end(), part.begin(), part.end());
    }
    out.resize(size);
    return out;
}

// Packs codes of the given widths least significant bit first, with each
// width change starting a new group as the format wants (the group before
// it padded with zero bits to n_bits bytes).
class code_packer {
public:
    explicit code_packer(unsigned char header_flags) : out_ {0x1F, 0x9D, header_flags} { }
    void put(std::uint32_t code, int bits)
    {
        if (bits != bits_)
            flush_group();
        bits_ = bits;
        for (int i = 0; i < bits; ++i)
            group_bits_.push_back((code >> i) & 1);
        if (int(group_bits_.size()) == bits * 8)
            flush_group();
    }
    // Ends the current group (a decoder drops its unused rest).
    void new_group() { flush_group(); }
    byte_vector finish()
    {
        // The last group is cut after its last used byte.
        for (std::size_t i = 0; i < (group_bits_.size() + 7) / 8; ++i)
            out_.push_back(byte_at(i));
        group_bits_.clear();
        return out_;
    }

private:
    unsigned char byte_at(std::size_t index) const
    {
        unsigned char b = 0;
        for (int i = 0; i < 8; ++i)
            if (index * 8 + i < group_bits_.size() && group_bits_[index * 8 + i])
                b |= 1 << i;
        return b;
    }
    void flush_group()
    {
        if (group_bits_.empty())
            return;
        for (int i = 0; i < bits_; ++i)
            out_.push_back(byte_at(std::size_t(i)));
        group_bits_.clear();
    }
    byte_vector out_;
    std::vector<int> group_bits_;
    int bits_ = 0;
};

// Compresses data handed over in pieces of `piece` bytes through the given
// compressor, which is closed with keep = 1; the saved-space result of
// close goes to *saved.
inline byte_vector compress(lzw_compressor &compressor, const byte_vector &data, int bits,
                            std::size_t piece = SIZE_MAX, int *saved = nullptr)
{
    byte_vector sink;
    if (lzw_compress_open(compressor, write_sink, &sink, bits) != 0)
        return {};
    for (std::size_t at = 0; at < data.size(); at += std::min(piece, data.size() - at))
        lzw_compress_write(compressor, data.data() + at, int(std::min(piece, data.size() - at)));
    int result = lzw_compress_close(compressor, 1);
    if (saved)
        *saved = result;
    return sink;
}

// The same through a compressor of its own.
inline byte_vector compress(const byte_vector &data, int bits, std::size_t piece = SIZE_MAX,
                            int *saved = nullptr)
{
    lzw_compressor compressor;
    return compress(compressor, data, bits, piece, saved);
}

// The bytes of a pull-model stream read a piece at a time: step asks read
// (which returns as lzw_expand_read and gz_read do) for up to count bytes
// while the stream has neither ended nor failed; last is the result of the
// last read, 0 at the end, -1 on failure.
struct pull_result {
    byte_vector data;
    int last = 1;
    bool more() const { return last > 0; }
    template <typename Read> void step(Read read, int count)
    {
        if (!more())
            return;
        std::vector<unsigned char> buffer(static_cast<std::size_t>(count));
        last = read(buffer.data(), count);
        if (last > 0)
            data.insert(data.end(), buffer.begin(), buffer.begin() + last);
    }
    // Reads until the end or a failure.
    template <typename Read> pull_result &all(Read read, int count)
    {
        while (more())
            step(read, count);
        return *this;
    }
};

// What expanding a stream gave: the open result, the bytes up to the first
// read that returned 0 or -1, that read's result and the error text.
struct expand_result {
    int opened = 0;
    byte_vector data;
    int last = 0;
    std::string error;
};

// Expands stream through the given expander, which is closed with keep = 1,
// read_size bytes per call from a source that delivers source_piece bytes
// per call.
inline expand_result expand(lzw_expander &expander, const byte_vector &stream, int read_size,
                            int source_piece = 1 << 30)
{
    memory_source source(stream, source_piece);
    expand_result e;
    e.opened = lzw_expand_open(expander, byte_source_read, &source);
    if (e.opened != 1) {
        e.error = lzw_expand_error(expander);
        return e;
    }
    pull_result pulled;
    pulled.all([&](void *buffer, int count) { return lzw_expand_read(expander, buffer, count); }, read_size);
    e.data = std::move(pulled.data);
    e.last = pulled.last;
    e.error = lzw_expand_error(expander);
    lzw_expand_close(expander, 1);
    return e;
}

// The same through an expander of its own.
inline expand_result expand(const byte_vector &stream, int read_size, int source_piece = 1 << 30)
{
    lzw_expander expander;
    return expand(expander, stream, read_size, source_piece);
}

// Runs a filter of the real tools with bytes on its standard input.
inline rcs_testing::run_result filter(const std::vector<std::string> &argv, const byte_vector &input)
{
    rcs_testing::run_options o;
    o.input = std::string(input.begin(), input.end());
    return rcs_testing::run_program(argv, o);
}

} // namespace codec_test

#endif
