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

enum class expand_mode { kClosed, kLzw, kGzip };

// What reading a code found instead of a code.
constexpr int kNoCode = -1; // end of input (or a short group, see below)
constexpr int kReadFailed = -2;

} // namespace

struct lzw_expander_state {
    codec_read_fn read = nullptr;
    void *context = nullptr;
    expand_mode mode = expand_mode::kClosed;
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

    gz_reader gz; // reads a stream without the LZW magic
    expand_error error;
    char message[kCodecMessageSize] = {};
};

lzw_expander::lzw_expander() : state_(std::make_unique<lzw_expander_state>())
{
}

lzw_expander::~lzw_expander() = default;

namespace {

void free_tables(lzw_expander_state &st)
{
    std::vector<std::uint64_t>().swap(st.tail);
    std::vector<std::uint16_t>().swap(st.head);
    std::vector<std::uint16_t>().swap(st.length);
    std::vector<std::uint8_t>().swap(st.stack);
}

bool obtain_tables(lzw_expander_state &st)
{
    try {
        if (st.stack.size() < kStackStart)
            st.stack.resize(kStackStart);
        if (st.tail.size() < kTableEntries) {
            st.tail.resize(kTableEntries);
            st.head.resize(kTableEntries);
            st.length.resize(kTableEntries);
        }
    } catch (const std::bad_alloc &) {
        free_tables(st);
        return false;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        st.tail[i] = i;
        st.head[i] = 0;
        st.length[i] = 1;
    }
    return true;
}

// Reads exactly count bytes unless the input ends; returns the number read
// or -1 when the read function failed.
int read_fully(lzw_expander_state &st, unsigned char *buffer, int count)
{
    int have = 0;
    while (have < count) {
        int got = st.read(st.context, buffer + have, count - have);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        have += got;
    }
    return have;
}

inline int take_code(lzw_expander_state &st)
{
    const unsigned char *at = st.group + (st.bit_pos >> 3);
    std::uint32_t bits;
    std::memcpy(&bits, at, sizeof bits);
    int code = int((bits >> (st.bit_pos & 7)) & ((1u << st.n_bits) - 1));
    st.bit_pos += st.n_bits;
    return code;
}

// Asks for the bytes still missing from a short group.  Returns 0 when some
// came, kNoCode at the end of input, kReadFailed.
int complete_group(lzw_expander_state &st)
{
    st.short_pending = false;
    int got = st.read(st.context, st.group + st.group_have, st.group_size - st.group_have);
    if (got < 0)
        return kReadFailed;
    if (got == 0) {
        st.finished = true;
        return kNoCode;
    }
    st.group_have += std::min(got, st.group_size - st.group_have);
    return 0;
}

// Starts the next group, wider after the dictionary outgrew the width and
// back at 9 bits after a clear code.  Returns as complete_group does.
int start_group(lzw_expander_state &st)
{
    if (st.free_ent > st.maxcode && st.n_bits < st.maxbits) {
        ++st.n_bits;
        st.maxcode = (1u << st.n_bits) - 1;
    }
    if (st.clear_flag) {
        st.n_bits = kLzwMinBits;
        st.maxcode = (1u << kLzwMinBits) - 1;
        st.clear_flag = false;
    }
    std::memset(st.group, 0, sizeof st.group);
    st.group_size = st.n_bits;
    st.group_have = 0;
    st.bit_pos = 0;
    int got = st.read(st.context, st.group, st.group_size);
    if (got < 0)
        return kReadFailed;
    if (got == 0) {
        st.finished = true;
        return kNoCode;
    }
    st.group_have = std::min(got, st.group_size);
    return 0;
}

int next_code_slow(lzw_expander_state &st)
{
    for (;;) {
        bool new_group = st.clear_flag || st.free_ent > st.maxcode;
        if (!new_group && st.bit_pos + st.n_bits <= st.group_have * 8)
            return take_code(st);
        int step;
        if (st.group_have < st.group_size) {
            // Short group: signal the end once, then ask for the rest (needed
            // for its codes, or to skip it before a new group starts).
            if (!st.short_pending) {
                st.short_pending = true;
                return kNoCode;
            }
            step = complete_group(st);
        } else {
            step = start_group(st);
        }
        if (step != 0)
            return step;
    }
}

// The next code, kNoCode at the end of input, kReadFailed.
inline int next_code(lzw_expander_state &st)
{
    if (!st.clear_flag && st.free_ent <= st.maxcode && st.bit_pos + st.n_bits <= st.group_have * 8)
        return take_code(st);
    if (st.finished)
        return kNoCode;
    return next_code_slow(st);
}

int fail(lzw_expander_state &st, int error)
{
    st.failed = true;
    expand_set_error(st.error, error);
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
inline void spell(const lzw_expander_state &st, std::uint32_t code, unsigned char *out, std::uint32_t len)
{
    const std::uint64_t *tail = st.tail.data();
    const std::uint16_t *head = st.head.data();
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
inline void define(lzw_expander_state &st, std::uint32_t entry, std::uint32_t oldcode, std::uint32_t finchar)
{
    std::uint32_t old_len = st.length[oldcode];
    std::uint32_t used = last_chunk(old_len);
    if (used < kChunk) {
        st.tail[entry] = st.tail[oldcode] | (std::uint64_t(finchar) << (8 * used));
        st.head[entry] = st.head[oldcode];
    } else {
        st.tail[entry] = finchar;
        st.head[entry] = std::uint16_t(oldcode);
    }
    st.length[entry] = std::uint16_t(std::min(old_len + 1, kMaxString + 1));
}

bool grow_stack(lzw_expander_state &st, std::size_t needed)
{
    if (st.stack.size() >= needed)
        return true;
    std::size_t size = st.stack.size();
    while (size < needed)
        size += kStackStep;
    try {
        st.stack.resize(size);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

int copy_from_stack(lzw_expander_state &st, unsigned char *out, int room)
{
    int n = int(std::min<std::size_t>(std::size_t(room), st.stack_end - st.stack_pos));
    if (n == 1)
        *out = st.stack[st.stack_pos];
    else
        std::memcpy(out, st.stack.data() + st.stack_pos, std::size_t(n));
    st.stack_pos += std::size_t(n);
    return n;
}

// Reads the first code of the stream; its low 8 bits are the first byte.
// Returns the bytes placed (0 or 1) or -1.
int first_code(lzw_expander_state &st, unsigned char *out)
{
    st.started = true;
    st.n_bits = kLzwMinBits;
    st.maxcode = (1u << kLzwMinBits) - 1;
    st.free_ent = st.block_mode ? 257 : 256;
    int code = next_code(st);
    while (code == kNoCode && st.short_pending)
        code = next_code(st);
    if (code == kReadFailed)
        return fail(st, kGzUnexpectedEof);
    if (code < 0)
        return 0;
    st.oldcode = st.finchar = std::uint32_t(code) & 0xFF;
    *out = std::uint8_t(st.finchar);
    return 1;
}

// Expands codes into out[0..room).  Returns the bytes placed or -1.
int expand_codes(lzw_expander_state &st, unsigned char *out, int room)
{
    unsigned char *const start = out;
    unsigned char *const end = out + room;
    while (out < end) {
        int got = next_code(st);
        if (got < 0) {
            if (got == kReadFailed)
                return fail(st, kGzUnexpectedEof);
            // Nothing placed yet and a short group waits: ask for its rest now
            // rather than answer 0, which would read as the end of the stream.
            if (st.short_pending && out == start)
                continue;
            break;
        }
        std::uint32_t code = std::uint32_t(got);
        if (code == kClearCode && st.block_mode) {
            st.clear_flag = true;
            st.free_ent = 256;
            continue;
        }
        // A code that is only being defined: the previous string and its own
        // first byte.
        bool pending_entry = st.free_ent != 0 && code >= st.free_ent;
        if (pending_entry && code != st.free_ent)
            return fail(st, kExpandCorrupt);
        std::uint32_t base = pending_entry ? st.oldcode : code;
        std::uint32_t base_len = st.length[base];
        std::uint32_t len = base_len + (pending_entry ? 1 : 0);
        if (base_len == 0 || len > kMaxString)
            return fail(st, kExpandCorrupt);

        unsigned char *dest = out;
        bool direct = len + (kChunk - 1) <= std::uint32_t(end - out);
        if (!direct) {
            if (!grow_stack(st, len + kChunk))
                return fail(st, kExpandNoMemory);
            dest = st.stack.data();
        }
        spell(st, base, dest, base_len);
        if (pending_entry)
            dest[base_len] = std::uint8_t(st.finchar);
        st.finchar = dest[0];
        if (direct) {
            out += len;
        } else {
            st.stack_pos = 0;
            st.stack_end = len;
            out += copy_from_stack(st, out, int(end - out));
        }

        if (st.free_ent != 0) {
            define(st, st.free_ent, st.oldcode, st.finchar);
            ++st.free_ent;
            if (st.free_ent == st.dict_size)
                st.free_ent = 0;
        }
        st.oldcode = code;
    }
    return int(out - start);
}

} // namespace

int lzw_expand_open(lzw_expander &expander, codec_read_fn read, void *context)
{
    lzw_expander_state &st = expander.state();
    if (st.mode != expand_mode::kClosed) {
        expand_set_error(st.error, kExpandNotClosed);
        return -1;
    }
    if (read == nullptr) {
        expand_set_error(st.error, kExpandNotOpen);
        return -1;
    }
    st.read = read;
    st.context = context;
    unsigned char header[3] = {0, 0, 0};
    int got = read_fully(st, header, 3);
    if (got < 0) {
        expand_set_error(st.error, kGzUnexpectedEof);
        return -1;
    }
    if (got < 2 || !lzw_magic(header, std::size_t(got))) {
        int result = gz_open_prefix(st.gz, read, context, header, got);
        st.error = gz_error_record(st.gz);
        if (result == 1)
            st.mode = expand_mode::kGzip;
        return result;
    }
    if (got < 3) {
        expand_set_error(st.error, kGzUnexpectedEof);
        return -1;
    }
    st.block_mode = (header[2] & 0x80) != 0;
    int bits = header[2] & kLzwBitsMask;
    // A 9-bit stream widens to 10 bits for the clear code that ends its
    // first dictionary.  Below 9 bits no code would fit its dictionary.
    int maxbits = bits == kLzwMinBits ? kLzwMinBits + 1 : bits;
    if (maxbits < kLzwMinBits || maxbits > kLzwMaxBits) {
        expand_set_bits_error(st.error, bits);
        return -1;
    }
    if (!obtain_tables(st)) {
        expand_set_error(st.error, kExpandNoMemory);
        return -1;
    }
    st.maxbits = maxbits;
    st.dict_size = 1u << maxbits;
    st.started = false;
    st.finished = false;
    st.failed = false;
    st.clear_flag = false;
    st.short_pending = false;
    st.group_size = st.group_have = st.bit_pos = 0;
    st.stack_pos = st.stack_end = 0;
    st.mode = expand_mode::kLzw;
    expand_set_error(st.error, kExpandOk);
    return 1;
}

namespace {

[[gnu::noinline]] int read_slow(lzw_expander_state &st, void *buffer, int count)
{
    if (st.mode == expand_mode::kGzip) {
        int got = gz_read(st.gz, buffer, count);
        st.error = gz_error_record(st.gz);
        return got;
    }
    if (st.mode == expand_mode::kClosed) {
        expand_set_error(st.error, kExpandNotOpen);
        return -1;
    }
    if (st.failed)
        return -1;
    if (count <= 0)
        return 0;
    unsigned char *out = static_cast<unsigned char *>(buffer);
    int placed = 0;
    if (st.stack_pos < st.stack_end) {
        placed = copy_from_stack(st, out, count);
        if (placed == count)
            return placed;
    }
    if (st.finished)
        return placed;
    if (!st.started) {
        int first = first_code(st, out + placed);
        if (first <= 0)
            return first < 0 ? -1 : placed;
        placed += first;
    }
    int more = expand_codes(st, out + placed, count - placed);
    if (more < 0)
        return -1;
    return placed + more;
}

} // namespace

int lzw_expand_read(lzw_expander &expander, void *buffer, int count)
{
    lzw_expander_state &st = expander.state();
    // Bytes of a string already on the stack: the common case of callers
    // that read a byte at a time.
    if (st.mode == expand_mode::kLzw && !st.failed && count > 0 &&
        std::size_t(count) <= st.stack_end - st.stack_pos) {
        unsigned char *out = static_cast<unsigned char *>(buffer);
        if (count == 1) {
            *out = st.stack[st.stack_pos++];
            return 1;
        }
        std::memcpy(out, st.stack.data() + st.stack_pos, std::size_t(count));
        st.stack_pos += std::size_t(count);
        return count;
    }
    return read_slow(st, buffer, count);
}

int lzw_expand_close(lzw_expander &expander, int keep)
{
    lzw_expander_state &st = expander.state();
    if (st.mode == expand_mode::kGzip) {
        st.mode = expand_mode::kClosed;
        if (keep == 0)
            free_tables(st);
        int result = gz_close(st.gz, keep);
        st.error = gz_error_record(st.gz);
        return result;
    }
    if (st.mode == expand_mode::kClosed) {
        expand_set_error(st.error, kExpandNotOpen);
        return -1;
    }
    if (keep == 0)
        free_tables(st);
    st.mode = expand_mode::kClosed;
    st.read = nullptr;
    expand_set_error(st.error, kExpandOk);
    return 0;
}

const char *lzw_expand_error(lzw_expander &expander)
{
    lzw_expander_state &st = expander.state();
    return expand_error_text(st.error, st.message);
}
