// The difference of two byte texts as the runs that change, in FILE1 order.
#ifndef DIFFB_BYTE_DIFF_H
#define DIFFB_BYTE_DIFF_H

#include <vector>

#include "diffb/hunk.h"

// Common blocks of a and b that an edit script keeps, ascending and
// disjoint in both texts.
std::vector<byte_match> common_blocks(byte_view a, byte_view b);

// The changed runs between the blocks that common_blocks keeps.
std::vector<diff_hunk> hunks_between(const std::vector<byte_match> &kept, byte_view a, byte_view b);

// The hunks that turn a into b; none when they are equal.
std::vector<diff_hunk> diff_bytes(byte_view a, byte_view b);

#endif
