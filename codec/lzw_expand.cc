// LZW expander of the .Z stream format.
//
// The dictionary keeps a string per code as a chain of 8-byte chunks: the
// string is cut into chunks of 8 from its start, an entry holds the bytes of
// its last (partial or full) chunk and the code of the prefix made of the
// chunks before it.  Spelling a string then costs one table step per 8
// bytes instead of one per byte.  A string that fits the caller's buffer
// (with 7 bytes to spare, which a chunk store may overrun) is written there
// directly, back to front; only one that does not fit goes through the
// output stack, whose rest the next call hands out first.
#include "codec/magic.h"
#include "codec/lzw_expand.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "codec/gz_internal.h"
#include "codec/gz_reader.h"
#include "codec/lzw_compress.h"
#include "codec/lzw_error.h"

namespace {

constexpr std::uint32_t kClearCode = 256;

// Every code that a stream of at most 16 bits can carry indexes the tables.
constexpr std::size_t kTableEntries = std::size_t(1) << kLzwMaxBits;

// Each entry is one byte longer than a string before it, so no string is
// longer than 65281 bytes (entry 65535 of a stream without block mode, whose
// entries start at 256 with 2 bytes); a longer one means a corrupt stream.
constexpr std::uint32_t kMaxString = kTableEntries - 255;

constexpr std::size_t kStackStart = 2000;
constexpr std::size_t kStackStep = 1000;

// Room for one group of up to 16 bytes and a 32-bit load at its end.
constexpr int kGroupBytes = kLzwMaxBits + 4;

enum class Mode { kClosed, kLzw, kGzip };

// What reading a code found instead of a code.
constexpr int kNoCode = -1; // end of input (or a short group, see below)
constexpr int kReadFailed = -2;

struct Expander {
    codec_read_fn read = nullptr;
    void *context = nullptr;
    Mode mode = Mode::kClosed;
    bool block_mode = false;
    int maxbits = 0;
    bool started = false;
    bool finished = false;
    bool failed = false;

    int n_bits = 0;
    std::uint32_t maxcode = 0;
    std::uint32_t free_ent = 0; // 0 once the dictionary is full
    std::uint32_t dict_size = 0;
    bool clear_flag = false;

    // The current input group: group_size bytes were asked for, group_have
    // arrived; bit_pos is the offset of the next code.
    unsigned char group[kGroupBytes] = {};
    int group_size = 0;
    int group_have = 0;
    int bit_pos = 0;
    // A group came back short and its whole codes are used: the end of input
    // has been signalled once, the next request asks for the missing bytes.
    bool short_pending = false;

    std::vector<std::uint64_t> tail; // bytes of the last chunk, first byte lowest
    std::vector<std::uint16_t> head; // code of the string before the last chunk
    std::vector<std::uint16_t> length; // length of the string
    std::vector<std::uint8_t> stack;
    std::size_t stack_pos = 0; // next byte of the stack to hand out
    std::size_t stack_end = 0;

    std::uint32_t oldcode = 0;
    std::uint32_t finchar = 0;
};

Expander g;

void free_tables()
{
    std::vector<std::uint64_t>().swap(g.tail);
    std::vector<std::uint16_t>().swap(g.head);
    std::vector<std::uint16_t>().swap(g.length);
    std::vector<std::uint8_t>().swap(g.stack);
}

bool obtain_tables()
{
    try {
        if (g.stack.size() < kStackStart)
            g.stack.resize(kStackStart);
        if (g.tail.size() < kTableEntries) {
            g.tail.resize(kTableEntries);
            g.head.resize(kTableEntries);
            g.length.resize(kTableEntries);
        }
    } catch (const std::bad_alloc &) {
        free_tables();
        return false;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        g.tail[i] = i;
        g.head[i] = 0;
        g.length[i] = 1;
    }
    return true;
}

// Reads exactly count bytes unless the input ends; returns the number read
// or -1 when the read function failed.
int read_fully(unsigned char *buffer, int count)
{
    int have = 0;
    while (have < count) {
        int got = g.read(g.context, buffer + have, count - have);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        have += got;
    }
    return have;
}

inline int take_code()
{
    const unsigned char *at = g.group + (g.bit_pos >> 3);
    std::uint32_t bits;
    std::memcpy(&bits, at, sizeof bits);
    int code = int((bits >> (g.bit_pos & 7)) & ((1u << g.n_bits) - 1));
    g.bit_pos += g.n_bits;
    return code;
}

// Asks for the bytes still missing from a short group.  Returns 0 when some
// came, kNoCode at the end of input, kReadFailed.
int complete_group()
{
    g.short_pending = false;
    int got = g.read(g.context, g.group + g.group_have, g.group_size - g.group_have);
    if (got < 0)
        return kReadFailed;
    if (got == 0) {
        g.finished = true;
        return kNoCode;
    }
    g.group_have += std::min(got, g.group_size - g.group_have);
    return 0;
}

// Starts the next group, wider after the dictionary outgrew the width and
// back at 9 bits after a clear code.  Returns as complete_group does.
int start_group()
{
    if (g.free_ent > g.maxcode && g.n_bits < g.maxbits) {
        ++g.n_bits;
        g.maxcode = (1u << g.n_bits) - 1;
    }
    if (g.clear_flag) {
        g.n_bits = kLzwMinBits;
        g.maxcode = (1u << kLzwMinBits) - 1;
        g.clear_flag = false;
    }
    std::memset(g.group, 0, sizeof g.group);
    g.group_size = g.n_bits;
    g.group_have = 0;
    g.bit_pos = 0;
    int got = g.read(g.context, g.group, g.group_size);
    if (got < 0)
        return kReadFailed;
    if (got == 0) {
        g.finished = true;
        return kNoCode;
    }
    g.group_have = std::min(got, g.group_size);
    return 0;
}

int next_code_slow()
{
    for (;;) {
        bool new_group = g.clear_flag || g.free_ent > g.maxcode;
        if (!new_group && g.bit_pos + g.n_bits <= g.group_have * 8)
            return take_code();
        int step;
        if (g.group_have < g.group_size) {
            // Short group: signal the end once, then ask for the rest (needed
            // for its codes, or to skip it before a new group starts).
            if (!g.short_pending) {
                g.short_pending = true;
                return kNoCode;
            }
            step = complete_group();
        } else {
            step = start_group();
        }
        if (step != 0)
            return step;
    }
}

// The next code, kNoCode at the end of input, kReadFailed.
inline int next_code()
{
    if (!g.clear_flag && g.free_ent <= g.maxcode && g.bit_pos + g.n_bits <= g.group_have * 8)
        return take_code();
    if (g.finished)
        return kNoCode;
    return next_code_slow();
}

int fail(int error)
{
    g.failed = true;
    expand_set_error(error);
    return -1;
}

constexpr std::uint32_t kChunk = 8;

// Bytes in the last chunk of a string of len bytes (1 to 8).
inline std::uint32_t last_chunk(std::uint32_t len)
{
    return ((len - 1) & (kChunk - 1)) + 1;
}

inline void store_chunk(unsigned char *at, std::uint64_t bytes)
{
    // Chunk bytes are kept first byte lowest; store them in that order.
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap64(bytes);
    std::memcpy(at, &bytes, sizeof bytes);
}

// Writes the string of code (len bytes) to out[0..len), back to front.
// Up to 7 bytes after out[len - 1] may be overwritten.
inline void spell(std::uint32_t code, unsigned char *out, std::uint32_t len)
{
    const std::uint64_t *tail = g.tail.data();
    const std::uint16_t *head = g.head.data();
    unsigned char *p = out + len - last_chunk(len);
    store_chunk(p, tail[code]);
    code = head[code];
    while (p > out) {
        p -= kChunk;
        store_chunk(p, tail[code]);
        code = head[code];
    }
}

// Enters the string of oldcode followed by finchar as code entry.
inline void define(std::uint32_t entry, std::uint32_t oldcode, std::uint32_t finchar)
{
    std::uint32_t old_len = g.length[oldcode];
    std::uint32_t used = last_chunk(old_len);
    if (used < kChunk) {
        g.tail[entry] = g.tail[oldcode] | (std::uint64_t(finchar) << (8 * used));
        g.head[entry] = g.head[oldcode];
    } else {
        g.tail[entry] = finchar;
        g.head[entry] = std::uint16_t(oldcode);
    }
    g.length[entry] = std::uint16_t(std::min(old_len + 1, kMaxString + 1));
}

bool grow_stack(std::size_t needed)
{
    if (g.stack.size() >= needed)
        return true;
    std::size_t size = g.stack.size();
    while (size < needed)
        size += kStackStep;
    try {
        g.stack.resize(size);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

int copy_from_stack(unsigned char *out, int room)
{
    int n = int(std::min<std::size_t>(std::size_t(room), g.stack_end - g.stack_pos));
    if (n == 1)
        *out = g.stack[g.stack_pos];
    else
        std::memcpy(out, g.stack.data() + g.stack_pos, std::size_t(n));
    g.stack_pos += std::size_t(n);
    return n;
}

// Reads the first code of the stream; its low 8 bits are the first byte.
// Returns the bytes placed (0 or 1) or -1.
int first_code(unsigned char *out)
{
    g.started = true;
    g.n_bits = kLzwMinBits;
    g.maxcode = (1u << kLzwMinBits) - 1;
    g.free_ent = g.block_mode ? 257 : 256;
    int code = next_code();
    while (code == kNoCode && g.short_pending)
        code = next_code();
    if (code == kReadFailed)
        return fail(kGzUnexpectedEof);
    if (code < 0)
        return 0;
    g.oldcode = g.finchar = std::uint32_t(code) & 0xFF;
    *out = std::uint8_t(g.finchar);
    return 1;
}

// Expands codes into out[0..room).  Returns the bytes placed or -1.
int expand_codes(unsigned char *out, int room)
{
    unsigned char *const start = out;
    unsigned char *const end = out + room;
    while (out < end) {
        int got = next_code();
        if (got < 0) {
            if (got == kReadFailed)
                return fail(kGzUnexpectedEof);
            // Nothing placed yet and a short group waits: ask for its rest now
            // rather than answer 0, which would read as the end of the stream.
            if (g.short_pending && out == start)
                continue;
            break;
        }
        std::uint32_t code = std::uint32_t(got);
        if (code == kClearCode && g.block_mode) {
            g.clear_flag = true;
            g.free_ent = 256;
            continue;
        }
        // A code that is only being defined: the previous string and its own
        // first byte.
        bool pending_entry = g.free_ent != 0 && code >= g.free_ent;
        if (pending_entry && code != g.free_ent)
            return fail(kExpandCorrupt);
        std::uint32_t base = pending_entry ? g.oldcode : code;
        std::uint32_t base_len = g.length[base];
        std::uint32_t len = base_len + (pending_entry ? 1 : 0);
        if (base_len == 0 || len > kMaxString)
            return fail(kExpandCorrupt);

        unsigned char *dest = out;
        bool direct = len + (kChunk - 1) <= std::uint32_t(end - out);
        if (!direct) {
            if (!grow_stack(len + kChunk))
                return fail(kExpandNoMemory);
            dest = g.stack.data();
        }
        spell(base, dest, base_len);
        if (pending_entry)
            dest[base_len] = std::uint8_t(g.finchar);
        g.finchar = dest[0];
        if (direct) {
            out += len;
        } else {
            g.stack_pos = 0;
            g.stack_end = len;
            out += copy_from_stack(out, int(end - out));
        }

        if (g.free_ent != 0) {
            define(g.free_ent, g.oldcode, g.finchar);
            ++g.free_ent;
            if (g.free_ent == g.dict_size)
                g.free_ent = 0;
        }
        g.oldcode = code;
    }
    return int(out - start);
}

} // namespace

int lzw_expand_open(codec_read_fn read, void *context)
{
    if (g.mode != Mode::kClosed) {
        expand_set_error(kExpandNotClosed);
        return -1;
    }
    if (read == nullptr) {
        expand_set_error(kExpandNotOpen);
        return -1;
    }
    g.read = read;
    g.context = context;
    unsigned char header[3] = {0, 0, 0};
    int got = read_fully(header, 3);
    if (got < 0) {
        expand_set_error(kGzUnexpectedEof);
        return -1;
    }
    if (got < 2 || !lzw_magic(header, std::size_t(got))) {
        int result = gz_open_prefix(read, context, header, got);
        if (result == 1)
            g.mode = Mode::kGzip;
        return result;
    }
    if (got < 3) {
        expand_set_error(kGzUnexpectedEof);
        return -1;
    }
    g.block_mode = (header[2] & 0x80) != 0;
    int bits = header[2] & kLzwBitsMask;
    // A 9-bit stream widens to 10 bits for the clear code that ends its
    // first dictionary.  Below 9 bits no code would fit its dictionary.
    int maxbits = bits == kLzwMinBits ? kLzwMinBits + 1 : bits;
    if (maxbits < kLzwMinBits || maxbits > kLzwMaxBits) {
        expand_set_bits_error(bits);
        return -1;
    }
    if (!obtain_tables()) {
        expand_set_error(kExpandNoMemory);
        return -1;
    }
    g.maxbits = maxbits;
    g.dict_size = 1u << maxbits;
    g.started = false;
    g.finished = false;
    g.failed = false;
    g.clear_flag = false;
    g.short_pending = false;
    g.group_size = g.group_have = g.bit_pos = 0;
    g.stack_pos = g.stack_end = 0;
    g.mode = Mode::kLzw;
    expand_set_error(kExpandOk);
    return 1;
}

namespace {

[[gnu::noinline]] int read_slow(void *buffer, int count)
{
    if (g.mode == Mode::kGzip)
        return gz_read(buffer, count);
    if (g.mode == Mode::kClosed) {
        expand_set_error(kExpandNotOpen);
        return -1;
    }
    if (g.failed)
        return -1;
    if (count <= 0)
        return 0;
    unsigned char *out = static_cast<unsigned char *>(buffer);
    int placed = 0;
    if (g.stack_pos < g.stack_end) {
        placed = copy_from_stack(out, count);
        if (placed == count)
            return placed;
    }
    if (g.finished)
        return placed;
    if (!g.started) {
        int first = first_code(out + placed);
        if (first <= 0)
            return first < 0 ? -1 : placed;
        placed += first;
    }
    int more = expand_codes(out + placed, count - placed);
    if (more < 0)
        return -1;
    return placed + more;
}

} // namespace

int lzw_expand_read(void *buffer, int count)
{
    // Bytes of a string already on the stack: the common case of callers
    // that read a byte at a time.
    if (g.mode == Mode::kLzw && !g.failed && count > 0 && std::size_t(count) <= g.stack_end - g.stack_pos) {
        unsigned char *out = static_cast<unsigned char *>(buffer);
        if (count == 1) {
            *out = g.stack[g.stack_pos++];
            return 1;
        }
        std::memcpy(out, g.stack.data() + g.stack_pos, std::size_t(count));
        g.stack_pos += std::size_t(count);
        return count;
    }
    return read_slow(buffer, count);
}

int lzw_expand_close(int keep)
{
    if (g.mode == Mode::kGzip) {
        g.mode = Mode::kClosed;
        if (keep == 0)
            free_tables();
        return gz_close(keep);
    }
    if (g.mode == Mode::kClosed) {
        expand_set_error(kExpandNotOpen);
        return -1;
    }
    if (keep == 0)
        free_tables();
    g.mode = Mode::kClosed;
    g.read = nullptr;
    expand_set_error(kExpandOk);
    return 0;
}

const char *lzw_expand_error()
{
    return expand_error_text();
}
