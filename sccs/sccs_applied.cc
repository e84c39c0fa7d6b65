// Applied sets of SCCS revisions.
#include "sccs/sccs_applied.h"

#include <algorithm>

namespace {

constexpr char INCLUDED = 1, EXCLUDED = 2;

bool on_chain(const delta_graph &g, unsigned s, unsigned target)
{
    return g.enter[s] <= g.enter[target] && g.leave[target] <= g.leave[s];
}

// The spans of every serial in a walk of the tree of predecessors, so
// that a delta lies on a chain when its span holds the chain's end.
void number_tree(delta_graph &g)
{
    std::size_t n = g.pred.size();
    std::vector<std::vector<unsigned>> children(n);
    for (unsigned s = 1; s < n; ++s)
        if (g.known[s])
            children[g.pred[s]].push_back(s);
    g.enter.assign(n, 0);
    g.leave.assign(n, 0);
    unsigned clock = 0;
    std::vector<std::pair<unsigned, std::size_t>> stack {{0, 0}};
    g.enter[0] = clock++;
    while (!stack.empty()) {
        auto &[s, next] = stack.back();
        if (next < children[s].size()) {
            unsigned kid = children[s][next++];
            g.enter[kid] = clock++;
            stack.emplace_back(kid, 0);
        } else {
            g.leave[s] = clock++;
            stack.pop_back();
        }
    }
}

// Marks the deltas that the lists include and exclude for target.
void mark_lists(delta_graph &g, unsigned target)
{
    for (const sccs_lists *l : g.lists) {
        unsigned s = l->serial;
        // Lists name older deltas: a newer one is never reached from target.
        if (s > target || !(on_chain(g, s, target) || (g.marks[s] & INCLUDED)))
            continue;
        for (unsigned i : l->included)
            if (i < g.marks.size())
                g.marks[i] |= INCLUDED;
        for (unsigned x : l->excluded)
            if (x < g.marks.size())
                g.marks[x] |= EXCLUDED;
    }
}

bool named_applied(const delta_graph &g, unsigned s, unsigned target)
{
    return g.exists[s] && (on_chain(g, s, target) || (g.marks[s] & INCLUDED)) && !(g.marks[s] & EXCLUDED);
}

void clear_marks(delta_graph &g)
{
    for (unsigned s : g.named)
        g.marks[s] = 0;
    for (const sccs_lists *l : g.lists)
        g.marks[l->serial] = 0;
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
    std::size_t n = top + 1;
    g.exists.assign(n, 0);
    g.known.assign(n, 0);
    g.pred.assign(n, 0);
    g.depth.assign(n, 0);
    g.is_named.assign(n, 0);
    g.marks.assign(n, 0);
    for (const sccs_removed &r : hist.removed) {
        g.known[r.serial] = 1;
        g.pred[r.serial] = r.pred;
    }
    for (const sccs_delta &d : hist.deltas) {
        g.exists[d.serial] = g.known[d.serial] = 1;
        g.pred[d.serial] = d.pred;
    }
    // Predecessors are older, so their depth is known first; a link that
    // is not ends the chain.
    for (unsigned s = 1; s <= top; ++s) {
        if (g.pred[s] >= s || !g.known[g.pred[s]])
            g.pred[s] = 0;
        g.depth[s] = g.known[s] ? g.depth[g.pred[s]] + 1 : 0;
    }
    number_tree(g);
    for (const sccs_lists &l : hist.lists) {
        if (l.serial >= n || !g.exists[l.serial])
            continue;
        g.lists.push_back(&l);
        for (const std::vector<unsigned> *v : {&l.included, &l.excluded})
            for (unsigned s : *v)
                if (s < n && !g.is_named[s]) {
                    g.is_named[s] = 1;
                    g.named.push_back(s);
                }
    }
    std::sort(g.lists.begin(), g.lists.end(),
              [](const sccs_lists *a, const sccs_lists *b) { return a->serial > b->serial; });
    return g;
}

void applied_set(delta_graph &g, unsigned target, std::vector<char> &applied)
{
    applied.assign(g.pred.size(), 0);
    for (unsigned s = target; s != 0; s = g.pred[s])
        applied[s] = g.exists[s];
    mark_lists(g, target);
    for (unsigned s : g.named)
        applied[s] = named_applied(g, s, target);
    clear_marks(g);
}

void applied_changes(delta_graph &g, unsigned from, unsigned to, const std::vector<char> &applied,
                     std::vector<unsigned> &changes)
{
    changes.clear();
    // On the way between the two the chains differ; named deltas are
    // looked at below.
    for (unsigned a = from, b = to; a != b;) {
        unsigned &deeper = g.depth[a] >= g.depth[b] ? a : b;
        if (g.exists[deeper] && !g.is_named[deeper])
            changes.push_back(deeper);
        deeper = g.pred[deeper];
    }
    if (g.named.empty())
        return;
    mark_lists(g, to);
    for (unsigned s : g.named)
        if (named_applied(g, s, to) != static_cast<bool>(applied[s]))
            changes.push_back(s);
    clear_marks(g);
}
