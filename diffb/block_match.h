// Long common blocks of two byte ranges, found by hashing the fixed-size
// blocks of the FILE1 range and sliding a rolling hash of the same size over
// every offset of the FILE2 range.  Every hit is verified byte by byte and
// widened in both directions as far as the bytes agree.
#ifndef DIFFB_BLOCK_MATCH_H
#define DIFFB_BLOCK_MATCH_H

#include <cstddef>
#include <vector>

#include "diffb/hunk.h"

struct byte_range {
    std::size_t begin;
    std::size_t end;
    std::size_t size() const { return end - begin; }
};

// The matches found between a[ra] and b[rb], ordered by their FILE2 offset
// and never overlapping in FILE2.  They may cross or overlap in FILE1 (a
// moved or repeated block); choose_chain picks an ordered subset.  Every
// common run of at least 2 * block - 1 bytes is met by at least one match.
std::vector<byte_match> find_block_matches(byte_view a, byte_view b, byte_range ra, byte_range rb,
                                           std::size_t block);

#endif
