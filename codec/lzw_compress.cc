// LZW compressor of the .Z stream format.
//
// The dictionary is an open-addressing hash table of hsize slots (twice the
// dictionary limit, so it is never more than half full and a lookup rarely
// probes more than once).  A string is known by where it is stored, its
// place: its slot, or hsize + 256 plus its slot in the spill table (below).
// Its key is its last byte above the place of its prefix.  The one-byte
// string c has the slot hsize + c, past the slots that lookups probe.  The
// current string is kept as its place, which a
// found lookup knows before the slot is read, so lookups of a long match do
// not wait for one another.
//
// The key is scrambled by a one-to-one mix (multiplying by an odd number
// within the key's width): the top bits of the mix are the first slot
// tried, the low 9 bits are kept in the slot, so a slot of 32 bits holds a
// string whole: its code, those 9 bits and how many slots it lies past its
// first one (collisions go on to the next slot, usually in the same cache
// line).  First slot and low bits together give back the key, so they
// match only the same string.  A key that finds no free slot within the
// 126 slots after its first goes to a spill table of whole keys, which only
// input made to collide ever reaches.  Which slot a string occupies does
// not change the codes written.
//
// Codes are gathered eight at a time (one group, n_bits bytes) in a 128-bit
// accumulator, stored with one wide write into an output buffer, and the
// buffer is handed to the write function when it is full and at close.
#include "codec/magic.h"
#include "codec/lzw_compress.h"
#include "codec/lzw_error.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Fields of a slot (0 when empty; codes in it are at least 257).
constexpr int kCodeBits = 16;
constexpr std::uint32_t kCodeMask = 0xFFFF;
constexpr int kLowBits = 9;
constexpr std::uint32_t kLowMask = (1u << kLowBits) - 1;
constexpr int kDistanceShift = kCodeBits + kLowBits;
constexpr std::uint32_t kDistanceOne = 1u << kDistanceShift;
constexpr std::uint32_t kTagMask = ~kCodeMask;
// The largest distance stored.
constexpr std::uint32_t kMaxDistance = (1u << (32 - kDistanceShift)) - 1;

// Slots of the one-byte strings, after the hsize slots of the table.
constexpr std::uint32_t kOneByteSlots = 256;

// Multiplier of the mix (odd, so the mix is one-to-one).
constexpr std::uint32_t kMixFactor = 0x9E3779B1u;

// A spill slot: 0 when empty, else the key with a tag bit, above the code.
constexpr std::uint64_t kSpillTag = std::uint64_t(1) << 32;

constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kFirstFree = 257;

// Finished groups are gathered here before they go to the write function;
// the spare bytes take the 16-byte store of the last group.
constexpr int kOutputBytes = 1 << 16;
constexpr int kOutputSpare = 16;

using bit_accumulator = unsigned __int128;

} // namespace

struct lzw_compressor_state {
    codec_write_fn write = nullptr;
    void *context = nullptr;
    bool open = false;
    int error = kLzwCompressOk;
    int maxbits = 0;
    int n_bits = 0;
    std::uint32_t maxmaxcode = 0;
    std::uint32_t maxcode = 0;
    std::uint32_t free_ent = 0;
    std::uint32_t hsize = 0;
    std::uint32_t hmask = 0;
    std::uint32_t keymask = 0; // the mix's width: log2(hsize) + 9 bits
    std::uint32_t ent = 0; // place of the current string
    bool have_ent = false;
    std::vector<std::uint32_t> slots;
    std::vector<std::uint64_t> spill;
    bool spilled = false; // the spill table holds keys
    bit_accumulator group = 0; // codes of the group not yet stored
    int offset = 0; // bits of the group in use
    int used = 0; // bytes of output waiting in the buffer
    std::int64_t bytes_in = 0;
    std::int64_t bytes_out = 0;
    char message[kCodecMessageSize] = {};
    unsigned char output[kOutputBytes + kOutputSpare] = {};
};

lzw_compressor::lzw_compressor() : state_(std::make_unique<lzw_compressor_state>())
{
}

lzw_compressor::~lzw_compressor() = default;

namespace {

std::uint32_t hash_size(int maxbits)
{
    return 1u << (maxbits + 1);
}

std::uint32_t dictionary_limit(int maxbits)
{
    return maxbits == kLzwMaxBits ? std::uint32_t(kLzwMaxCode16) : 1u << maxbits;
}

void free_tables(lzw_compressor_state &st)
{
    std::vector<std::uint32_t>().swap(st.slots);
    std::vector<std::uint64_t>().swap(st.spill);
}

// Tables that are already large enough are reused.
// The spill table has hsize / 2 slots, more than the dictionary's strings,
// so some always stay empty.
bool obtain_tables(lzw_compressor_state &st, std::uint32_t hsize)
{
    if (st.slots.size() >= hsize + kOneByteSlots && st.spill.size() >= hsize / 2)
        return true;
    free_tables(st);
    try {
        st.slots.resize(hsize + kOneByteSlots);
        st.spill.resize(hsize / 2);
    } catch (const std::bad_alloc &) {
        free_tables(st);
        return false;
    }
    st.spilled = false;
    return true;
}

void reset_hash(lzw_compressor_state &st)
{
    std::memset(st.slots.data(), 0, sizeof(std::uint32_t) * st.hsize);
    for (std::uint32_t c = 0; c < kOneByteSlots; ++c)
        st.slots[st.hsize + c] = c;
    if (st.spilled)
        std::memset(st.spill.data(), 0, sizeof(std::uint64_t) * st.spill.size());
    st.spilled = false;
}

inline std::uint32_t mix(std::uint32_t key, std::uint32_t keymask)
{
    std::uint32_t h = (key * kMixFactor) & keymask;
    return h;
}

// The code of the string at a place.
inline std::uint32_t code_at(const lzw_compressor_state &st, std::uint32_t place)
{
    if (place < st.hsize + kOneByteSlots)
        return st.slots[place] & kCodeMask;
    return std::uint32_t(st.spill[place - st.hsize - kOneByteSlots] & kCodeMask);
}

// Looks the key up in the spill table: true with its slot, or false with
// the empty slot where it goes.
bool spill_find(const lzw_compressor_state &st, std::uint32_t key, std::uint32_t &slot)
{
    std::uint64_t want = kSpillTag | key;
    const std::uint32_t mask = st.hsize / 2 - 1;
    std::uint32_t i = (mix(key, st.keymask) >> kLowBits) & mask;
    while (st.spill[i] != 0) {
        if ((st.spill[i] >> kCodeBits) == want) {
            slot = i;
            return true;
        }
        i = (i + 1) & mask;
    }
    slot = i;
    return false;
}

void flush_output(lzw_compressor_state &st)
{
    if (st.used == 0)
        return;
    st.write(st.context, st.output, st.used);
    st.used = 0;
}

// Stores the first bytes of the group in the output buffer and starts a new
// group; the bits past the codes are zero, so a partial group comes out
// padded with zero codes.
void store_group(lzw_compressor_state &st, int bytes)
{
    std::memcpy(st.output + st.used, &st.group, sizeof st.group);
    st.used += bytes;
    st.bytes_out += bytes;
    st.group = 0;
    st.offset = 0;
    if (st.used >= kOutputBytes)
        flush_output(st);
}

// Adds a code to the group, least significant bit first; a full group goes
// to the output buffer.
inline void put_code(lzw_compressor_state &st, std::uint32_t code)
{
    st.group |= bit_accumulator(code) << st.offset;
    st.offset += st.n_bits;
    if (st.offset == st.n_bits * 8)
        store_group(st, st.n_bits);
}

// Zero codes up to the end of the group.
void pad_group(lzw_compressor_state &st)
{
    if (st.offset != 0)
        store_group(st, st.n_bits);
}

void widen(lzw_compressor_state &st)
{
    pad_group(st);
    ++st.n_bits;
    st.maxcode = st.n_bits == st.maxbits ? st.maxmaxcode : (1u << st.n_bits) - 1;
}

void clear_dictionary(lzw_compressor_state &st)
{
    if (st.maxbits == kLzwMinBits)
        st.n_bits = kLzwMinBits + 1;
    put_code(st, kClearCode);
    pad_group(st);
    reset_hash(st);
    st.free_ent = kFirstFree;
    st.n_bits = kLzwMinBits;
    st.maxcode = (1u << kLzwMinBits) - 1;
}

// The string ent + c is not in the dictionary: emit ent and enter the new
// string (its slot's tag, in its free slot), or clear a full dictionary.
void add_string(lzw_compressor_state &st, std::uint32_t ent, std::uint32_t *where, std::uint32_t tag)
{
    put_code(st, code_at(st, ent));
    if (st.free_ent < st.maxmaxcode) {
        std::uint32_t code = st.free_ent++;
        *where = tag | code;
        if (code > st.maxcode)
            widen(st);
    } else {
        clear_dictionary(st);
    }
}

// No free slot near the key's first one: the spill table has it or takes
// it.  Returns the place of the string found, or 0 when it was added.
std::uint32_t spill_string(lzw_compressor_state &st, std::uint32_t ent, std::uint32_t key)
{
    std::uint32_t slot = 0;
    if (spill_find(st, key, slot))
        return st.hsize + kOneByteSlots + slot;
    put_code(st, code_at(st, ent));
    if (st.free_ent < st.maxmaxcode) {
        std::uint32_t code = st.free_ent++;
        st.spill[slot] = ((kSpillTag | key) << kCodeBits) | code;
        st.spilled = true;
        if (code > st.maxcode)
            widen(st);
    } else {
        clear_dictionary(st);
    }
    return 0;
}

int saved_space(std::int64_t in, std::int64_t out)
{
    std::int64_t diff = in - out;
    if (diff >= 214749)
        return int(diff / (in / 10000));
    return int(diff * 10000 / in);
}

} // namespace

int lzw_compress_open(lzw_compressor &compressor, codec_write_fn write, void *context, int maxbits)
{
    lzw_compressor_state &st = compressor.state();
    if (st.open) {
        st.error = kLzwCompressNotClosed;
        return -1;
    }
    if (write == nullptr) {
        st.error = kLzwCompressNotOpen;
        return -1;
    }
    if (maxbits < kLzwMinBits || maxbits > kLzwMaxBits) {
        st.error = kLzwCompressBadBits;
        return -1;
    }
    st.maxbits = maxbits;
    st.maxmaxcode = dictionary_limit(maxbits);
    st.hsize = hash_size(maxbits);
    st.hmask = st.hsize - 1;
    st.keymask = (1u << (std::countr_zero(st.hsize) + kLowBits)) - 1;
    if (!obtain_tables(st, st.hsize)) {
        st.error = kLzwCompressNoMemory;
        return -1;
    }
    st.write = write;
    st.context = context;
    const unsigned char header[3] = {kLzwMagic0, kLzwMagic1,
                                     static_cast<unsigned char>(kLzwBlockMode | maxbits)};
    write(context, header, 3);

    st.bytes_in = 0;
    st.bytes_out = 3;
    st.n_bits = kLzwMinBits;
    st.maxcode = (1u << kLzwMinBits) - 1;
    st.group = 0;
    st.offset = 0;
    st.used = 0;
    st.free_ent = kFirstFree;
    st.have_ent = false;
    reset_hash(st);
    st.open = true;
    st.error = kLzwCompressOk;
    return 0;
}

int lzw_compress_write(lzw_compressor &compressor, const void *buffer, int count)
{
    lzw_compressor_state &st = compressor.state();
    if (!st.open) {
        st.error = kLzwCompressNotOpen;
        return -1;
    }
    st.error = kLzwCompressOk;
    if (count <= 0)
        return 0;
    const unsigned char *p = static_cast<const unsigned char *>(buffer);
    const unsigned char *end = p + count;
    if (!st.have_ent) {
        st.ent = st.hsize + *p++;
        st.have_ent = true;
    }
    st.bytes_in += count;

    // The tables do not move while the compressor is open.
    std::uint32_t *const slots = st.slots.data();
    const std::uint32_t keymask = st.keymask;
    const std::uint32_t hmask = st.hmask;
    const int byteshift = std::countr_zero(st.hsize) + 1;
    const std::uint32_t one_byte = st.hsize;
    std::uint32_t ent = st.ent;
    while (p < end) {
        std::uint32_t c = *p++;
        std::uint32_t key = (c << byteshift) | ent;
        // When ent + c is new, the next lookup is c + the next byte: fetch its
        // slot while this one is looked up.
        if (p < end) {
            std::uint32_t next = (std::uint32_t(*p) << byteshift) | (one_byte + c);
            __builtin_prefetch(slots + (mix(next, keymask) >> kLowBits));
        }
        std::uint32_t h = mix(key, keymask);
        std::uint32_t i = h >> kLowBits;
        std::uint32_t tag = (h & kLowMask) << kCodeBits;
        for (std::uint32_t distance = 0;; ++distance) {
            std::uint32_t slot = slots[i];
            if (slot == 0) {
                add_string(st, ent, slots + i, tag);
                ent = one_byte + c;
                break;
            }
            if ((slot & kTagMask) == tag) {
                ent = i;
                break;
            }
            if (distance == kMaxDistance) {
                std::uint32_t place = spill_string(st, ent, key);
                ent = place != 0 ? place : one_byte + c;
                break;
            }
            tag += kDistanceOne;
            i = (i + 1) & hmask;
        }
    }
    st.ent = ent;
    return 0;
}

int lzw_compress_close(lzw_compressor &compressor, int keep)
{
    lzw_compressor_state &st = compressor.state();
    if (!st.open) {
        st.error = kLzwCompressNotOpen;
        return 0;
    }
    std::int64_t in = st.bytes_in;
    if (st.have_ent) {
        put_code(st, code_at(st, st.ent));
        int tail = (st.offset + 7) / 8;
        if (tail > 0)
            store_group(st, tail);
    } else {
        in = 1;
    }
    flush_output(st);
    if (keep == 0)
        free_tables(st);
    st.open = false;
    st.write = nullptr;
    st.context = nullptr;
    st.error = kLzwCompressOk;
    return saved_space(in, st.bytes_out);
}

const char *lzw_compress_error(lzw_compressor &compressor)
{
    lzw_compressor_state &st = compressor.state();
    switch (st.error) {
    case kLzwCompressOk:
        return "";
    case kLzwCompressNotOpen:
        std::snprintf(st.message, sizeof st.message, "compress not initialized");
        break;
    case kLzwCompressBadBits:
        std::snprintf(st.message, sizeof st.message, "bits must be from %d to %d", kLzwMinBits, kLzwMaxBits);
        break;
    case kLzwCompressNoMemory:
        std::snprintf(st.message, sizeof st.message, "no space for compression tables");
        break;
    case kLzwCompressNotClosed:
        std::snprintf(st.message, sizeof st.message, "compression not closed");
        break;
    default:
        std::snprintf(st.message, sizeof st.message, "compress: unknown error");
        break;
    }
    return st.message;
}
