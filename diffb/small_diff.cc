/*
 * Finds an exact longest common subsequence of two ranges with a full table, then walks it forward
 * and appends the matches to out at whole-text offsets.
 */
#include "diffb/small_diff.h"

#include <cstdint>

void small_diff(byte_view a, byte_view b, byte_range ra, byte_range rb, std::vector<byte_match> &out)
{
    const unsigned char *x = a.data() + ra.begin;
    const unsigned char *y = b.data() + rb.begin;
    std::size_t n = ra.size();
    std::size_t m = rb.size();
    std::size_t w = m + 1;
    // lcs[i * w + j]: length of a longest common subsequence of x[i..] and y[j..].
    std::vector<std::uint16_t> lcs((n + 1) * w, 0);
    // Filled from the ends, since a cell needs later ones; the extra zero row and column stand for
    // empty suffixes.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i * w + j] = x[i] == y[j] ? static_cast<std::uint16_t>(lcs[(i + 1) * w + j + 1] + 1)
                                          : std::max(lcs[(i + 1) * w + j], lcs[i * w + j + 1]);
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        // A pair touching the last run in both texts lengthens it, even a run already in out
        // before this call.
        if (x[i] == y[j] && lcs[i * w + j] == lcs[(i + 1) * w + j + 1] + 1) {
            if (!out.empty() && out.back().a + out.back().len == ra.begin + i &&
                out.back().b + out.back().len == rb.begin + j)
                ++out.back().len;
            else
                out.push_back({ra.begin + i, rb.begin + j, 1});
            ++i;
            ++j;
        } else if (lcs[(i + 1) * w + j] >= lcs[i * w + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
}
