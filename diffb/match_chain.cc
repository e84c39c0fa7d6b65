/*
 * Picks the heaviest chain of matches by dynamic programming. choose_chain returns its input when
 * that already ascends in FILE1. Otherwise it takes matches in FILE2 order, asks prefix_max for
 * the best chain that ends early enough in FILE1, and records the extended chain there for later
 * matches.
 */
#include "diffb/match_chain.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool ordered_in_a(const std::vector<byte_match> &m)
{
    for (std::size_t i = 1; i < m.size(); ++i)
        if (m[i].a < m[i - 1].a + m[i - 1].len)
            return false;
    return true;
}

// Prefix maximum over FILE1 end offsets: best chain weight ending at or
// before a given end, with the match that ends it.
struct prefix_max {
    struct best_pick {
        std::size_t weight = 0;
        std::ptrdiff_t match = -1;
    };
    std::vector<best_pick> tree;
    explicit prefix_max(std::size_t n) : tree(n + 1) { }
    void raise(std::size_t pos, best_pick v)
    {
        // pos & (~pos + 1) is the lowest set bit, the step of a Fenwick tree; slots count from 1,
        // so index 0 stays unused.
        for (++pos; pos < tree.size(); pos += pos & (~pos + 1))
            if (v.weight > tree[pos].weight)
                tree[pos] = v;
    }
    best_pick query(std::size_t count) const
    { // over the first count positions
        best_pick b;
        for (std::size_t pos = count; pos > 0; pos -= pos & (~pos + 1))
            if (tree[pos].weight > b.weight)
                b = tree[pos];
        return b;
    }
};

} // namespace

std::vector<byte_match> choose_chain(const std::vector<byte_match> &matches)
{
    if (ordered_in_a(matches))
        return matches;
    std::vector<std::size_t> ends;
    ends.reserve(matches.size());
    for (const byte_match &m : matches)
        ends.push_back(m.a + m.len);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

    prefix_max best(ends.size());
    std::vector<std::ptrdiff_t> before(matches.size(), -1);
    prefix_max::best_pick top;
    for (std::size_t j = 0; j < matches.size(); ++j) {
        const byte_match &m = matches[j];
        // Counts ends up to and including m.a, so touching blocks can be chained. For (a, len) =
        // (10, 5), (0, 4), (4, 3) the ends are 4, 7, 15; the third match finds weight 4 and
        // reaches 7, beating 5.
        std::size_t usable =
            static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), m.a) - ends.begin());
        prefix_max::best_pick prev = best.query(usable);
        before[j] = prev.match;
        prefix_max::best_pick here {prev.weight + m.len, static_cast<std::ptrdiff_t>(j)};
        std::size_t slot =
            static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), m.a + m.len) - ends.begin());
        best.raise(slot, here);
        if (here.weight > top.weight)
            top = here;
    }
    std::vector<byte_match> chain;
    for (std::ptrdiff_t j = top.match; j >= 0; j = before[static_cast<std::size_t>(j)])
        chain.push_back(matches[static_cast<std::size_t>(j)]);
    // The links were followed from last match to first.
    std::reverse(chain.begin(), chain.end());
    return chain;
}
