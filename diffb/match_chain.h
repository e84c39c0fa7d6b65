// Choice of common blocks that an edit script can keep: an edit script
// copies FILE1 in order, so the kept blocks must ascend in both files.
#ifndef DIFFB_MATCH_CHAIN_H
#define DIFFB_MATCH_CHAIN_H

#include <vector>

#include "diffb/hunk.h"

// From matches ordered by FILE2 offset and disjoint in FILE2, the subset
// that is also ordered and disjoint in FILE1 and keeps the most bytes.
std::vector<byte_match> choose_chain(const std::vector<byte_match> &matches);

#endif
