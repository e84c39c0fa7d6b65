// The difference of two byte texts as the runs that change, in FILE1 order.
#ifndef DIFFB_BYTE_DIFF_H
#define DIFFB_BYTE_DIFF_H

#include <vector>

#include "diffb/hunk.h"

// Common blocks of a and b that an edit script keeps, ascending and
// disjoint in both texts.
std::vector<Match> common_blocks(ByteView a, ByteView b);

// The changed runs between the blocks that common_blocks keeps.
std::vector<Hunk> hunks_between(const std::vector<Match> &kept, ByteView a, ByteView b);

// The hunks that turn a into b; none when they are equal.
std::vector<Hunk> diff_bytes(ByteView a, ByteView b);

#endif
