// Exact longest common subsequence of two short byte ranges.
#ifndef DIFFB_SMALL_DIFF_H
#define DIFFB_SMALL_DIFF_H

#include <cstddef>
#include <vector>

#include "diffb/block_match.h"
#include "diffb/hunk.h"

// Largest product of the two range sizes that small_diff accepts.
inline constexpr std::size_t kSmallDiffCells = 1024;

// Appends to out, in order, the common runs of a longest common
// subsequence of a[ra] and b[rb]; ra.size() * rb.size() must not exceed
// kSmallDiffCells.
void small_diff(byte_view a, byte_view b, byte_range ra, byte_range rb, std::vector<byte_match> &out);

#endif
