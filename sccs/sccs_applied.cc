// Applied sets of SCCS revisions.
#include "sccs/sccs_applied.h"

#include <algorithm>

namespace {

bool exists(const delta_graph &g, unsigned serial)
{
    return serial < g.delta_of_serial.size() && g.delta_of_serial[serial] >= 0;
}

} // namespace

delta_graph make_delta_graph(const sccs_history &hist)
{
    unsigned top = 0;
    for (const sccs_delta &d : hist.deltas)
        top = std::max(top, d.serial);
    for (const sccs_removed &r : hist.removed)
        top = std::max(top, r.serial);
    delta_graph g;
    g.delta_of_serial.assign(top + 1, -1);
    g.pred.assign(top + 1, 0);
    g.depth.assign(top + 1, 0);
    g.known.assign(top + 1, 0);
    for (const sccs_removed &r : hist.removed) {
        g.known[r.serial] = 1;
        g.pred[r.serial] = r.pred;
    }
    for (std::size_t i = hist.deltas.size(); i-- > 0;) {
        const sccs_delta &d = hist.deltas[i];
        g.delta_of_serial[d.serial] = static_cast<long>(i);
        g.known[d.serial] = 1;
        g.pred[d.serial] = d.pred;
        if (!d.included.empty() || !d.excluded.empty())
            g.has_lists = true;
    }
    // Predecessors are older, so their depth is known first; a link that
    // is not ends the chain.
    for (unsigned s = 1; s <= top; ++s) {
        if (g.pred[s] >= s)
            g.pred[s] = 0;
        g.depth[s] = g.known[s] ? g.depth[g.pred[s]] + 1 : 0;
    }
    return g;
}

void applied_set(const sccs_history &hist, const delta_graph &g, unsigned target,
                 std::vector<char> &applied)
{
    std::size_t n = g.pred.size();
    applied.assign(n, 0);
    for (unsigned s = target; s != 0; s = g.pred[s])
        applied[s] = exists(g, s);
    if (!g.has_lists)
        return;
    // Lists name older deltas, so one pass from the target down sees every
    // delta that gets included before its own lists are needed.
    std::vector<char> excluded(n, 0);
    for (unsigned s = std::min<unsigned>(target, static_cast<unsigned>(n - 1)); s > 0; --s) {
        if (!applied[s])
            continue;
        const sccs_delta &d = hist.deltas[static_cast<std::size_t>(g.delta_of_serial[s])];
        for (unsigned i : d.included)
            if (exists(g, i))
                applied[i] = 1;
        for (unsigned x : d.excluded)
            if (x < n)
                excluded[x] = 1;
    }
    for (std::size_t s = 0; s < n; ++s)
        if (excluded[s])
            applied[s] = 0;
}

void applied_changes(const sccs_history &hist, const delta_graph &g, unsigned from, unsigned to,
                     const std::vector<char> &applied, std::vector<char> &scratch,
                     std::vector<unsigned> &changes)
{
    changes.clear();
    if (g.has_lists) {
        applied_set(hist, g, to, scratch);
        for (unsigned s = 0; s < scratch.size(); ++s)
            if (scratch[s] != applied[s])
                changes.push_back(s);
        return;
    }
    // Without lists a set is a chain: the two differ by the deltas on the
    // way from each up to where the chains meet.
    while (from != to) {
        unsigned &deeper = g.depth[from] >= g.depth[to] ? from : to;
        if (exists(g, deeper))
            changes.push_back(deeper);
        deeper = g.pred[deeper];
    }
}
