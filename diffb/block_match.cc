#include "diffb/block_match.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "diffb/byte_compare.h"

namespace {

constexpr std::uint64_t kHashBase = 0x100000001B3ULL;
constexpr std::uint64_t kHashMix = 0x9E3779B97F4A7C15ULL;
// Candidates of one bucket verified for one FILE2 offset, nearest first.
constexpr int kMaxProbes = 8;

std::uint64_t block_hash(const unsigned char *p, std::size_t len) {
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < len; ++i) h = h * kHashBase + p[i];
  return h;
}

// FILE1 blocks grouped by hash bucket; within a bucket in ascending order,
// so that the block nearest to an expected offset is found by bisection.
struct BlockIndex {
  std::size_t origin = 0;
  std::size_t block = 0;
  int shift = 0;
  std::vector<std::uint32_t> start;   // bucket -> first entry in blocks
  std::vector<std::uint32_t> blocks;  // block numbers, by bucket

  std::size_t bucket(std::uint64_t h) const { return static_cast<std::size_t>((h * kHashMix) >> shift); }
};

void build_index(BlockIndex &ix, const unsigned char *a, ByteRange ra, std::size_t block) {
  std::size_t count = ra.size() / block;
  int bits = std::max(4, static_cast<int>(std::bit_width(count)));
  std::size_t buckets = std::size_t{1} << bits;
  ix.origin = ra.begin;
  ix.block = block;
  ix.shift = 64 - bits;
  std::vector<std::uint32_t> owner(count);
  ix.start.assign(buckets + 1, 0);
  for (std::size_t i = 0; i < count; ++i) {
    owner[i] = static_cast<std::uint32_t>(ix.bucket(block_hash(a + ra.begin + i * block, block)));
    ++ix.start[owner[i] + 1];
  }
  for (std::size_t k = 0; k < buckets; ++k) ix.start[k + 1] += ix.start[k];
  std::vector<std::uint32_t> fill(ix.start.begin(), ix.start.end() - 1);
  ix.blocks.resize(count);
  for (std::size_t i = 0; i < count; ++i) ix.blocks[fill[owner[i]]++] = static_cast<std::uint32_t>(i);
}

// The FILE1 offset of a block equal to b[p, p + block), choosing the one
// nearest to the offset `expect`; returns false when none verifies.
bool find_block(const BlockIndex &ix, const unsigned char *a, const unsigned char *b,
                std::uint64_t h, std::size_t p, std::size_t expect, std::size_t &found) {
  std::size_t k = ix.bucket(h);
  auto first = ix.blocks.begin() + ix.start[k];
  auto last = ix.blocks.begin() + ix.start[k + 1];
  if (first == last) return false;
  std::size_t target = expect > ix.origin ? (expect - ix.origin) / ix.block : 0;
  auto hi = std::lower_bound(first, last, static_cast<std::uint32_t>(std::min<std::size_t>(target, UINT32_MAX)));
  auto lo = hi;
  for (int probe = 0; probe < kMaxProbes && (lo != first || hi != last); ++probe) {
    bool take_hi;
    if (lo == first) take_hi = true;
    else if (hi == last) take_hi = false;
    else take_hi = *hi - target <= target - *(lo - 1);
    std::uint32_t cand = take_hi ? *hi++ : *--lo;
    std::size_t off = ix.origin + std::size_t{cand} * ix.block;
    if (std::memcmp(a + off, b + p, ix.block) == 0) {
      found = off;
      return true;
    }
  }
  return false;
}

// Scans FILE2 with a rolling hash, one offset at a time outside matches and
// straight past every match found.
struct Scanner {
  const BlockIndex &ix;
  const unsigned char *a;
  const unsigned char *b;
  ByteRange ra;
  ByteRange rb;
  std::uint64_t top_power = 1;  // kHashBase to the power block - 1
  std::vector<Match> out;
  std::size_t last_a_end;
  std::size_t last_b_end;

  Scanner(const BlockIndex &index, const unsigned char *a_bytes, const unsigned char *b_bytes,
          ByteRange a_range, ByteRange b_range)
      : ix(index), a(a_bytes), b(b_bytes), ra(a_range), rb(b_range),
        last_a_end(a_range.begin), last_b_end(b_range.begin) {
    for (std::size_t i = 1; i < ix.block; ++i) top_power *= kHashBase;
  }

  // FILE1 offset that continues the diagonal of the last match.
  std::size_t expected(std::size_t p) const {
    std::size_t e = last_a_end + (p - last_b_end);
    return std::min(e, ra.end - 1);
  }

  // Widens the verified block at (off, p) and records it; returns its end
  // in FILE2.
  std::size_t record(std::size_t off, std::size_t p) {
    std::size_t back = equal_backward(a + off, b + p, std::min(off - ra.begin, p - last_b_end));
    std::size_t start_a = off - back;
    std::size_t start_b = p - back;
    std::size_t fwd = ix.block + equal_forward(a + off + ix.block, b + p + ix.block,
                                               std::min(ra.end - off, rb.end - p) - ix.block);
    std::size_t end_a = off + fwd;
    std::size_t end_b = p + fwd;
    // A match that starts inside the previous one's FILE1 span (a repeated
    // run) keeps only its part beyond that span.
    if (!out.empty() && start_a >= out.back().a && start_a < last_a_end) {
      std::size_t cut = std::min(last_a_end - start_a, end_a - start_a);
      start_a += cut;
      start_b += cut;
    }
    last_b_end = end_b;
    if (end_a == start_a) return end_b;  // nothing new in FILE1
    out.push_back({start_a, start_b, end_a - start_a});
    last_a_end = end_a;
    return end_b;
  }

  void run() {
    std::size_t block = ix.block;
    std::size_t p = rb.begin;
    bool fresh = true;
    std::uint64_t h = 0;
    while (p + block <= rb.end) {
      if (fresh) h = block_hash(b + p, block);
      fresh = false;
      std::size_t off;
      if (find_block(ix, a, b, h, p, expected(p), off)) {
        p = record(off, p);
        fresh = true;
        continue;
      }
      if (p + block == rb.end) break;
      h = (h - b[p] * top_power) * kHashBase + b[p + block];
      ++p;
    }
  }
};

}  // namespace

std::vector<Match> find_block_matches(ByteView a, ByteView b, ByteRange ra, ByteRange rb,
                                      std::size_t block) {
  if (block == 0 || ra.size() < block || rb.size() < block) return {};
  BlockIndex ix;
  build_index(ix, a.data(), ra, block);
  Scanner scan(ix, a.data(), b.data(), ra, rb);
  scan.run();
  return std::move(scan.out);
}
