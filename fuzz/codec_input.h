// Input side of the codec fuzz targets: the fuzz bytes behind a
// codec_read_fn, delivered in full pieces (as a file would) or in short
// pieces of 1 to 7 bytes, and a reader that drains a pull-model decoder
// with a fixed request size, up to a cap on the output.
#ifndef FUZZ_CODEC_INPUT_H
#define FUZZ_CODEC_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

namespace fuzz {

struct CodecInput {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool short_pieces = false;
    unsigned piece = 0;
};

inline CodecInput &codec_input()
{
    static CodecInput input;
    return input;
}

inline void codec_input_reset(const uint8_t *data, size_t size, bool short_pieces)
{
    CodecInput &in = codec_input();
    in.data = data;
    in.size = size;
    in.pos = 0;
    in.short_pieces = short_pieces;
    in.piece = 0;
}

inline int codec_input_read(void * /*context*/, void *buffer, int count)
{
    CodecInput &in = codec_input();
    if (count <= 0)
        return 0;
    size_t want = static_cast<size_t>(count);
    if (in.short_pieces)
        want = std::min<size_t>(want, 1 + (in.piece++ % 7));
    size_t left = in.size - in.pos;
    size_t n = std::min(want, left);
    if (n > 0)
        std::memcpy(buffer, in.data + in.pos, n);
    in.pos += n;
    return static_cast<int>(n);
}

// Most output one reading takes: a stream that expands further is read
// only this far (the codecs stream their output, so the size of an
// expansion alone is no fault).  Byte-wise reading stops earlier.
constexpr size_t kLargeCap = 4u << 20;
constexpr size_t kSingleCap = 256u << 10;

struct Drained {
    std::vector<uint8_t> bytes;
    int last = 0; // the last result: 0 end of stream, -1 error, >0 cap reached
};

// Calls read(buffer, request) until it gives 0 or -1 or cap is reached.
template <typename ReadFn> Drained drain(ReadFn read, int request, size_t cap)
{
    Drained out;
    std::vector<uint8_t> buffer(static_cast<size_t>(request));
    for (;;) {
        int n = read(buffer.data(), request);
        out.last = n;
        if (n <= 0)
            break;
        if (n > request)
            __builtin_trap(); // more than asked for
        out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + n);
        if (out.bytes.size() >= cap)
            break;
    }
    return out;
}

// The bytes read one at a time must be those read in large pieces: the
// same end, and the same bytes when both ended cleanly; after an error the
// large-piece reading, which drops the piece that failed, has a prefix of
// what the byte-wise reading delivered.
inline void check_same(const Drained &large, const Drained &single)
{
    bool large_capped = large.last > 0, single_capped = single.last > 0;
    if (large_capped || single_capped) {
        size_t n = std::min(large.bytes.size(), single.bytes.size());
        if (!std::equal(large.bytes.begin(), large.bytes.begin() + n, single.bytes.begin()))
            __builtin_trap();
        return;
    }
    if (large.last != single.last)
        __builtin_trap();
    if (large.last == 0) {
        if (large.bytes != single.bytes)
            __builtin_trap();
    } else {
        if (large.bytes.size() > single.bytes.size())
            __builtin_trap();
        if (!std::equal(large.bytes.begin(), large.bytes.end(), single.bytes.begin()))
            __builtin_trap();
    }
}

} // namespace fuzz

#endif
