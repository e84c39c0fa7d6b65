// LZW compressor of the .Z stream format.
//
// The dictionary is an open-addressing hash table of hsize slots (twice the
// codes for 9 to 15 bits, 65536 at 16 bits).  A slot holds the code of a
// string and its key: the slot of the string's prefix and its last byte.
// Slots 0 to 256 are reserved (slot i holds code i), so a one-byte string is
// its own slot and the reserved slots never match a lookup.  The current
// string is kept as the slot where it was found.
//
// A key's first slot and its probe step (odd, so that a probe sequence
// visits every slot) come from multiplying the key by two odd constants.
// Shifting the byte into the prefix slot instead, the plain choice, sends
// every string that ends in a zero byte onto the reserved slots and makes
// long probe chains in binary data; which slot a string occupies does not
// change the codes written.
#include "codec/lzw_compress.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A slot's key: prefix slot in the low 16 bits, the byte above it.  No key
// can have bits above 23, so all ones marks an empty slot; the reserved
// slots carry prefix 256, which no current string ever has.
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr std::uint32_t kReservedKey = 256;

// Multipliers of the first slot (the top bits of the product) and of the
// probe step.
constexpr std::uint32_t kFirstSlotFactor = 0x9E3779B1u;
constexpr std::uint32_t kStepFactor = 0x85EBCA77u;

constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kFirstFree = 257;

// A group holds 8 codes of n_bits bits, n_bits bytes; the spare bytes let a
// code be stored with one 32-bit access at any bit offset.
constexpr int kGroupBytes = kLzwMaxBits + 4;

struct Compressor {
  codec_write_fn write = nullptr;
  bool open = false;
  int error = kLzwCompressOk;
  int maxbits = 0;
  int n_bits = 0;
  std::uint32_t maxmaxcode = 0;
  std::uint32_t maxcode = 0;
  std::uint32_t free_ent = 0;
  std::uint32_t hsize = 0;
  std::uint32_t hmask = 0;
  int hshift = 0;  // 32 - log2(hsize)
  std::uint32_t ent = 0;
  bool have_ent = false;
  std::vector<std::uint32_t> keys;
  std::vector<std::uint16_t> codes;
  unsigned char group[kGroupBytes] = {};
  int offset = 0;  // bits of the group in use
  std::int64_t bytes_in = 0;
  std::int64_t bytes_out = 0;
  char message[80] = {};
};

Compressor g;

std::uint32_t hash_size(int maxbits) {
  return maxbits == kLzwMaxBits ? 65536u : 1u << (maxbits + 1);
}

std::uint32_t dictionary_limit(int maxbits) {
  return maxbits == kLzwMaxBits ? std::uint32_t(kLzwMaxCode16) : 1u << maxbits;
}

void free_tables() {
  std::vector<std::uint32_t>().swap(g.keys);
  std::vector<std::uint16_t>().swap(g.codes);
}

// Tables that are already large enough are reused.
bool obtain_tables(std::uint32_t hsize) {
  if (g.keys.size() >= hsize && g.codes.size() >= hsize) return true;
  free_tables();
  try {
    g.keys.resize(hsize);
    g.codes.resize(hsize);
  } catch (const std::bad_alloc &) {
    free_tables();
    return false;
  }
  return true;
}

void reset_hash() {
  std::fill(g.keys.begin(), g.keys.begin() + g.hsize, kEmptySlot);
  for (std::uint32_t i = 0; i <= kClearCode; ++i) {
    g.keys[i] = kReservedKey;
    g.codes[i] = std::uint16_t(i);
  }
}

void write_group(int bytes) {
  g.write(g.group, bytes);
  g.bytes_out += bytes;
  std::memset(g.group, 0, sizeof g.group);
  g.offset = 0;
}

// Stores a code at the current bit offset, least significant bit first;
// a full group goes out through the write function.
inline void put_code(std::uint32_t code) {
  unsigned char *at = g.group + (g.offset >> 3);
  std::uint32_t bits;
  std::memcpy(&bits, at, sizeof bits);
  bits |= code << (g.offset & 7);
  std::memcpy(at, &bits, sizeof bits);
  g.offset += g.n_bits;
  if (g.offset >= g.n_bits * 8) write_group(g.n_bits);
}

// Zero codes up to the end of the group: the unused bits are already zero,
// so the whole group is written as it is.
void pad_group() {
  if (g.offset != 0) write_group(g.n_bits);
}

void widen() {
  pad_group();
  ++g.n_bits;
  g.maxcode = g.n_bits == g.maxbits ? g.maxmaxcode : (1u << g.n_bits) - 1;
}

void clear_dictionary() {
  if (g.maxbits == kLzwMinBits) g.n_bits = kLzwMinBits + 1;
  put_code(kClearCode);
  pad_group();
  reset_hash();
  g.free_ent = kFirstFree;
  g.n_bits = kLzwMinBits;
  g.maxcode = (1u << kLzwMinBits) - 1;
}

// Looks up the string ent + c (its key).  Returns true with slot where it
// is, or false with slot the empty slot where it would go.
inline bool find_string(const std::uint32_t *keys, std::uint32_t key, int hshift,
                        std::uint32_t hmask, std::uint32_t &slot) {
  std::uint32_t i = (key * kFirstSlotFactor) >> hshift;
  std::uint32_t k = keys[i];
  if (k != key && k != kEmptySlot) {
    std::uint32_t disp = ((key * kStepFactor) >> 16) | 1;
    do {
      i = (i - disp) & hmask;
      k = keys[i];
    } while (k != key && k != kEmptySlot);
  }
  slot = i;
  return k == key;
}

// The string ent + c is not in the dictionary: emit ent and enter the new
// string in its empty slot, or clear a full dictionary.
void add_string(std::uint32_t slot, std::uint32_t key) {
  put_code(g.codes[g.ent]);
  if (g.free_ent < g.maxmaxcode) {
    std::uint32_t code = g.free_ent++;
    g.codes[slot] = std::uint16_t(code);
    g.keys[slot] = key;
    if (code > g.maxcode) widen();
  } else {
    clear_dictionary();
  }
}

int saved_space(std::int64_t in, std::int64_t out) {
  std::int64_t diff = in - out;
  if (diff >= 214749) return int(diff / (in / 10000));
  return int(diff * 10000 / in);
}

}  // namespace

int lzw_compress_open(codec_write_fn write, int maxbits) {
  if (g.open) {
    g.error = kLzwCompressNotClosed;
    return -1;
  }
  if (write == nullptr) {
    g.error = kLzwCompressNotOpen;
    return -1;
  }
  if (maxbits < kLzwMinBits || maxbits > kLzwMaxBits) {
    g.error = kLzwCompressBadBits;
    return -1;
  }
  g.maxbits = maxbits;
  g.maxmaxcode = dictionary_limit(maxbits);
  g.hsize = hash_size(maxbits);
  g.hmask = g.hsize - 1;
  g.hshift = 32 - std::countr_zero(g.hsize);
  if (!obtain_tables(g.hsize)) {
    g.error = kLzwCompressNoMemory;
    return -1;
  }
  g.write = write;
  const unsigned char header[3] = {0x1F, 0x9D, static_cast<unsigned char>(0x80 | maxbits)};
  write(header, 3);

  g.bytes_in = 0;
  g.bytes_out = 3;
  g.n_bits = kLzwMinBits;
  g.maxcode = (1u << kLzwMinBits) - 1;
  std::memset(g.group, 0, sizeof g.group);
  g.offset = 0;
  g.free_ent = kFirstFree;
  g.have_ent = false;
  reset_hash();
  g.open = true;
  g.error = kLzwCompressOk;
  return 0;
}

int lzw_compress_write(const void *buffer, int count) {
  if (!g.open) {
    g.error = kLzwCompressNotOpen;
    return -1;
  }
  g.error = kLzwCompressOk;
  if (count <= 0) return 0;
  const unsigned char *p = static_cast<const unsigned char *>(buffer);
  const unsigned char *end = p + count;
  if (!g.have_ent) {
    g.ent = *p++;
    g.have_ent = true;
  }
  g.bytes_in += count;

  // The tables do not move while the compressor is open.
  const std::uint32_t *const keys = g.keys.data();
  const int hshift = g.hshift;
  const std::uint32_t hmask = g.hmask;
  std::uint32_t ent = g.ent;
  while (p < end) {
    std::uint32_t c = *p++;
    std::uint32_t key = (c << 16) | ent;
    std::uint32_t slot;
    if (find_string(keys, key, hshift, hmask, slot)) {
      ent = slot;
    } else {
      g.ent = ent;
      add_string(slot, key);
      ent = c;
    }
  }
  g.ent = ent;
  return 0;
}

int lzw_compress_close(int keep) {
  if (!g.open) {
    g.error = kLzwCompressNotOpen;
    return 0;
  }
  std::int64_t in = g.bytes_in;
  if (g.have_ent) {
    put_code(g.codes[g.ent]);
    int tail = (g.offset + 7) / 8;
    if (tail > 0) write_group(tail);
  } else {
    in = 1;
  }
  if (keep == 0) free_tables();
  g.open = false;
  g.write = nullptr;
  g.error = kLzwCompressOk;
  return saved_space(in, g.bytes_out);
}

const char *lzw_compress_error() {
  switch (g.error) {
    case kLzwCompressOk:
      return "";
    case kLzwCompressNotOpen:
      std::snprintf(g.message, sizeof g.message, "compress not initialized");
      break;
    case kLzwCompressBadBits:
      std::snprintf(g.message, sizeof g.message, "bits must be from %d to %d", kLzwMinBits,
                    kLzwMaxBits);
      break;
    case kLzwCompressNoMemory:
      std::snprintf(g.message, sizeof g.message, "no space for compression tables");
      break;
    case kLzwCompressNotClosed:
      std::snprintf(g.message, sizeof g.message, "compression not closed");
      break;
    default:
      std::snprintf(g.message, sizeof g.message, "compress: unknown error");
      break;
  }
  return g.message;
}

int lzw_compress_errno() { return g.error; }
