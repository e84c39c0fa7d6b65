#include "diffb/byte_diff.h"

#include <algorithm>
#include <bit>

#include "diffb/block_match.h"
#include "diffb/byte_compare.h"
#include "diffb/edit_script.h"
#include "diffb/match_chain.h"
#include "diffb/small_diff.h"

namespace {

// Block sizes: the search starts with blocks of at least kTopBlock bytes,
// more for huge texts so that the index stays small, and halves the size
// in the gaps between kept blocks down to kMinBlock.
constexpr std::size_t kTopBlock = 32;
constexpr std::size_t kMinBlock = 8;
constexpr std::size_t kMaxBlocks = std::size_t {1} << 24;
// Ranges larger than this (both sides together) in which a block size
// finds nothing in common are not searched again with smaller blocks:
// whatever shorter runs they share would save less than their commands.
constexpr std::size_t kRetryLimit = std::size_t {1} << 16;

std::size_t top_block(std::size_t size)
{
    std::size_t block = kTopBlock;
    while (size / block > kMaxBlocks)
        block *= 2;
    return block;
}

struct diff_search {
    byte_view a;
    byte_view b;
    std::vector<byte_match> kept;

    void keep(std::size_t at_a, std::size_t at_b, std::size_t len)
    {
        if (len > 0)
            kept.push_back({at_a, at_b, len});
    }

    void range(byte_range ra, byte_range rb, std::size_t block);
    void blocks(byte_range ra, byte_range rb, std::size_t block);
};

// Strips the common start and end of the two ranges, then searches what
// is left: exactly when it is small, by blocks otherwise.
void diff_search::range(byte_range ra, byte_range rb, std::size_t block)
{
    std::size_t head =
        equal_forward(a.data() + ra.begin, b.data() + rb.begin, std::min(ra.size(), rb.size()));
    keep(ra.begin, rb.begin, head);
    ra.begin += head;
    rb.begin += head;
    std::size_t tail = equal_backward(a.data() + ra.end, b.data() + rb.end, std::min(ra.size(), rb.size()));
    ra.end -= tail;
    rb.end -= tail;
    if (ra.size() > 0 && rb.size() > 0) {
        if (ra.size() <= kSmallDiffCells / rb.size())
            small_diff(a, b, ra, rb, kept);
        else if (block >= kMinBlock)
            blocks(ra, rb, block);
    }
    keep(ra.end, rb.end, tail);
}

void diff_search::blocks(byte_range ra, byte_range rb, std::size_t block)
{
    std::vector<byte_match> chain = choose_chain(find_block_matches(a, b, ra, rb, block));
    if (chain.empty() && ra.size() + rb.size() > kRetryLimit)
        return;
    std::size_t at_a = ra.begin;
    std::size_t at_b = rb.begin;
    for (const byte_match &m : chain) {
        range({at_a, m.a}, {at_b, m.b}, block / 2);
        keep(m.a, m.b, m.len);
        at_a = m.a + m.len;
        at_b = m.b + m.len;
    }
    range({at_a, ra.end}, {at_b, rb.end}, block / 2);
}

} // namespace

std::vector<byte_match> common_blocks(byte_view a, byte_view b)
{
    diff_search s {a, b, {}};
    s.range({0, a.size()}, {0, b.size()}, top_block(std::max(a.size(), b.size())));
    return std::move(s.kept);
}

std::vector<diff_hunk> hunks_between(const std::vector<byte_match> &kept, byte_view a, byte_view b)
{
    std::vector<diff_hunk> hunks;
    std::size_t at_a = 0;
    std::size_t at_b = 0;
    auto gap = [&](std::size_t to_a, std::size_t to_b) {
        if (to_a > at_a || to_b > at_b)
            hunks.push_back({at_a, to_a - at_a, at_b, to_b - at_b});
    };
    for (const byte_match &m : kept) {
        gap(m.a, m.b);
        at_a = m.a + m.len;
        at_b = m.b + m.len;
    }
    gap(a.size(), b.size());
    return hunks;
}

std::vector<diff_hunk> diff_bytes(byte_view a, byte_view b)
{
    return merge_hunks(hunks_between(common_blocks(a, b), a, b), b);
}
