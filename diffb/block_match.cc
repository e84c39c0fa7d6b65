#include "diffb/block_match.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "diffb/byte_compare.h"

namespace {

constexpr std::uint64_t kHashBase = 0x100000001B3ULL;
constexpr std::uint64_t kHashMix = 0x9E3779B97F4A7C15ULL;
// Entries of one bucket looked at for one FILE2 offset.
constexpr int kMaxSeen = 64;

// The polynomial hash sum of p[i] * kHashBase^(len - 1 - i), which the
// scan of FILE2 keeps rolling; four interleaved sums when len is a
// multiple of four, as the index hashes every block of FILE1.
std::uint64_t block_hash(const unsigned char *p, std::size_t len)
{
    if (len % 4 != 0) {
        std::uint64_t h = 0;
        for (std::size_t i = 0; i < len; ++i)
            h = h * kHashBase + p[i];
        return h;
    }
    constexpr std::uint64_t b2 = kHashBase * kHashBase;
    constexpr std::uint64_t b3 = b2 * kHashBase;
    constexpr std::uint64_t b4 = b2 * b2;
    std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (std::size_t i = 0; i < len; i += 4) {
        s0 = s0 * b4 + p[i];
        s1 = s1 * b4 + p[i + 1];
        s2 = s2 * b4 + p[i + 2];
        s3 = s3 * b4 + p[i + 3];
    }
    return s0 * b3 + s1 * b2 + s2 * kHashBase + s3;
}

// FILE1 blocks grouped by hash bucket; within a bucket in ascending order,
// so that the block nearest to an expected offset is found by bisection.
// Each entry carries 32 more bits of its hash, so that a lookup touches
// FILE1's bytes only for blocks that very likely match.
struct block_index {
    struct index_entry {
        std::uint32_t block;
        std::uint32_t check;
        bool operator<(std::uint32_t b) const { return block < b; }
    };
    std::size_t origin = 0;
    std::size_t block = 0;
    int shift = 0;
    std::vector<std::uint32_t> start; // bucket -> first entry
    std::vector<index_entry> entries; // by bucket, then by block number
    // One bit for each of eight times as many slots as buckets, set for the
    // slots of FILE1's blocks: a compact first test that keeps most offsets
    // of unrelated FILE2 bytes away from the larger tables.
    std::vector<std::uint64_t> present;

    std::size_t slot(std::uint64_t g) const { return static_cast<std::size_t>(g >> (shift - 3)); }
    bool maybe_present(std::uint64_t g) const { return (present[slot(g) >> 6] >> (slot(g) & 63)) & 1; }

    std::uint64_t mixed(std::uint64_t h) const { return h * kHashMix; }
    std::size_t bucket(std::uint64_t g) const { return static_cast<std::size_t>(g >> shift); }
    std::uint32_t check(std::uint64_t g) const { return static_cast<std::uint32_t>(g >> (shift - 32)); }
};

void build_index(block_index &ix, const unsigned char *a, byte_range ra, std::size_t block)
{
    std::size_t count = ra.size() / block;
    int bits = std::clamp(static_cast<int>(std::bit_width(count)), 4, 29);
    std::size_t buckets = std::size_t {1} << bits;
    ix.origin = ra.begin;
    ix.block = block;
    ix.shift = 64 - bits;
    std::vector<std::uint64_t> mixed(count);
    ix.start.assign(buckets + 1, 0);
    ix.present.assign(std::max<std::size_t>(1, buckets * 8 / 64), 0);
    for (std::size_t i = 0; i < count; ++i) {
        mixed[i] = ix.mixed(block_hash(a + ra.begin + i * block, block));
        ++ix.start[ix.bucket(mixed[i]) + 1];
        ix.present[ix.slot(mixed[i]) >> 6] |= std::uint64_t {1} << (ix.slot(mixed[i]) & 63);
    }
    for (std::size_t k = 0; k < buckets; ++k)
        ix.start[k + 1] += ix.start[k];
    std::vector<std::uint32_t> fill(ix.start.begin(), ix.start.end() - 1);
    ix.entries.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        ix.entries[fill[ix.bucket(mixed[i])]++] = {static_cast<std::uint32_t>(i), ix.check(mixed[i])};
}

// A verified block of FILE1 for a FILE2 offset, widened backwards up to
// the end of the last match in FILE2.  Its cost is how far its start in
// FILE1 lies from the end of the last match there: FILE1 bytes it skips
// (they must be deleted) or, counted twice, bytes it shares with the last
// match (they must be added again).
struct block_pick {
    std::size_t off; // the block in FILE1
    std::size_t p; // the block in FILE2
    std::size_t back; // equal bytes before both
    std::size_t cost;
};

// Scans FILE2 with a rolling hash, one offset at a time outside matches and
// straight past every match found.
struct block_scanner {
    const block_index &ix;
    const unsigned char *a;
    const unsigned char *b;
    byte_range ra;
    byte_range rb;
    std::uint64_t top_power = 1; // kHashBase to the power block - 1
    std::vector<byte_match> out;
    std::size_t last_a_end;
    std::size_t last_b_end;

    block_scanner(const block_index &index, const unsigned char *a_bytes, const unsigned char *b_bytes,
                  byte_range a_range, byte_range b_range)
        : ix(index),
          a(a_bytes),
          b(b_bytes),
          ra(a_range),
          rb(b_range),
          last_a_end(a_range.begin),
          last_b_end(b_range.begin)
    {
        for (std::size_t i = 1; i < ix.block; ++i)
            top_power *= kHashBase;
    }

    block_pick judge(std::size_t off, std::size_t p) const
    {
        std::size_t back = equal_backward(a + off, b + p, std::min(off - ra.begin, p - last_b_end));
        std::size_t start = off - back;
        std::size_t cost = start >= last_a_end ? start - last_a_end : 2 * (last_a_end - start);
        return {off, p, back, cost};
    }

    // The least cost that a block at FILE1 offset off can have for FILE2
    // offset p: its widened start lies between off - (p - last_b_end) and
    // off.
    std::size_t least_cost(std::size_t off, std::size_t p) const
    {
        std::size_t expect = last_a_end + (p - last_b_end);
        if (off >= expect)
            return off - expect;
        return off < last_a_end ? 2 * (last_a_end - off) : 0;
    }

    // The best verified block for b[p, p + block) with hash h.  The bucket's
    // blocks are looked at outwards from the continuation of the last match;
    // a side is done once its blocks cannot beat the best one found.
    bool best_block(std::uint64_t h, std::size_t p, block_pick &best) const
    {
        std::uint64_t g = ix.mixed(h);
        if (!ix.maybe_present(g))
            return false;
        std::size_t k = ix.bucket(g);
        auto first = ix.entries.begin() + ix.start[k];
        auto last = ix.entries.begin() + ix.start[k + 1];
        if (first == last)
            return false;
        std::uint32_t check = ix.check(g);
        std::size_t expect = last_a_end + (p - last_b_end);
        std::size_t target =
            expect > ix.origin ? std::min<std::size_t>((expect - ix.origin) / ix.block, UINT32_MAX) : 0;
        auto hi = std::lower_bound(first, last, static_cast<std::uint32_t>(target));
        auto lo = hi;
        bool found = false;
        for (int seen = 0; seen < kMaxSeen && (lo != first || hi != last); ++seen) {
            bool take_hi;
            if (lo == first)
                take_hi = true;
            else if (hi == last)
                take_hi = false;
            else
                take_hi = hi->block - target <= target - (lo - 1)->block;
            const block_index::index_entry &e = take_hi ? *hi++ : *--lo;
            std::size_t off = ix.origin + std::size_t {e.block} * ix.block;
            if (found && least_cost(off, p) >= best.cost) {
                // Beyond the continuation, and before the last match's end, the
                // least cost only grows with the distance: that side is done.
                if (take_hi && off >= expect)
                    hi = last;
                if (!take_hi && off < last_a_end)
                    lo = first;
                continue;
            }
            if (e.check != check || std::memcmp(a + off, b + p, ix.block) != 0)
                continue;
            block_pick pick = judge(off, p);
            if (!found || pick.cost < best.cost)
                best = pick;
            found = true;
            if (best.cost == 0)
                break;
        }
        return found;
    }

    // Widens the chosen block forwards and records the match; returns its end
    // in FILE2.
    std::size_t record(const block_pick &pick)
    {
        std::size_t start_a = pick.off - pick.back;
        std::size_t start_b = pick.p - pick.back;
        std::size_t fwd = ix.block +
            equal_forward(a + pick.off + ix.block, b + pick.p + ix.block,
                          std::min(ra.end - pick.off, rb.end - pick.p) - ix.block);
        std::size_t end_a = pick.off + fwd;
        std::size_t end_b = pick.p + fwd;
        // A match that starts inside the previous one's FILE1 span (a repeated
        // run) keeps only its part beyond that span.
        if (!out.empty() && start_a >= out.back().a && start_a < last_a_end) {
            std::size_t cut = std::min(last_a_end - start_a, end_a - start_a);
            start_a += cut;
            start_b += cut;
        }
        last_b_end = end_b;
        if (end_a == start_a)
            return end_b; // nothing new in FILE1
        out.push_back({start_a, start_b, end_a - start_a});
        last_a_end = end_a;
        return end_b;
    }

    // After the first hit, up to one block of further offsets is tried for a
    // block that continues the last match more closely (repeated content
    // offers several); a hit of cost 0 is taken at once.
    void run()
    {
        std::size_t block = ix.block;
        std::size_t p = rb.begin;
        bool fresh = true;
        std::uint64_t h = 0;
        bool have = false;
        block_pick best {};
        std::size_t first_hit = 0;
        while (p + block <= rb.end) {
            if (fresh)
                h = block_hash(b + p, block);
            fresh = false;
            block_pick pick {};
            if (best_block(h, p, pick) && (!have || pick.cost < best.cost)) {
                if (!have)
                    first_hit = p;
                have = true;
                best = pick;
            }
            bool at_end = p + block == rb.end;
            if (have && (best.cost == 0 || p >= first_hit + block || at_end)) {
                p = record(best);
                have = false;
                fresh = true;
                continue;
            }
            if (at_end)
                break;
            h = (h - b[p] * top_power) * kHashBase + b[p + block];
            ++p;
        }
    }
};

} // namespace

std::vector<byte_match> find_block_matches(byte_view a, byte_view b, byte_range ra, byte_range rb,
                                           std::size_t block)
{
    if (block == 0 || ra.size() < block || rb.size() < block)
        return {};
    block_index ix;
    build_index(ix, a.data(), ra, block);
    block_scanner scan(ix, a.data(), b.data(), ra, rb);
    scan.run();
    return std::move(scan.out);
}
