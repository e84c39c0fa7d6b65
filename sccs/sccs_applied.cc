// Applied sets of SCCS revisions.
#include "sccs/sccs_applied.h"

#include <algorithm>

namespace {

constexpr int kInclude = 0, EXCLUDE = 1, IGNORE = 2, KINDS = 3;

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

// The owners of lists, each list sorted and without repeats, of serials
// that the graph knows the size of.
void collect_owners(delta_graph &g, const sccs_history &hist)
{
    std::size_t n = g.pred.size();
    g.owner_of.assign(n, -1);
    g.is_named.assign(n, 0);
    for (const sccs_lists &l : hist.lists) {
        if (l.serial >= n || !g.exists[l.serial])
            continue;
        delta_owner o;
        o.serial = l.serial;
        const std::vector<unsigned> *from[KINDS] = {&l.included, &l.excluded, &l.ignored};
        for (int k = 0; k < KINDS; ++k) {
            std::vector<unsigned> &v = o.lists[k];
            for (unsigned s : *from[k])
                if (s < n)
                    v.push_back(s);
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
            for (unsigned s : v)
                if (!g.is_named[s]) {
                    g.is_named[s] = 1;
                    g.named.push_back(s);
                }
        }
        g.owner_of[o.serial] = static_cast<long>(g.owners.size());
        g.owners.push_back(std::move(o));
    }
}

// An owner whose standing may change waits for settle.
void enqueue(delta_graph &g, unsigned s)
{
    if (g.owner_of[s] < 0 || g.queued[s])
        return;
    g.queued[s] = 1;
    g.queue.push_back(s);
    std::push_heap(g.queue.begin(), g.queue.end());
}

void touch(delta_graph &g, unsigned s)
{
    if (!g.touched_mark[s]) {
        g.touched_mark[s] = 1;
        g.touched.push_back(s);
    }
}

// Counts list k of owner o in or out.
void count_list(delta_graph &g, const delta_owner &o, int k, bool in)
{
    g.counts[k][o.serial] = in;
    for (unsigned s : o.lists[k]) {
        unsigned &any = g.by_any[k][s];
        any = in ? any + 1 : any - 1;
        touch(g, s);
        if (s < o.serial) {
            unsigned &newer = g.by_newer[k][s];
            newer = in ? newer + 1 : newer - 1;
            enqueue(g, s);
        }
    }
}

// Works out the standing of the queued owners, newest first: every list
// that can change an owner's standing is newer, so settled before it, and
// each owner is settled once.
void settle(delta_graph &g)
{
    while (!g.queue.empty()) {
        std::pop_heap(g.queue.begin(), g.queue.end());
        unsigned s = g.queue.back();
        g.queue.pop_back();
        g.queued[s] = 0;
        bool reached = g.chain[s] || g.by_newer[kInclude][s] > 0;
        bool applied = reached && g.by_newer[EXCLUDE][s] == 0 && g.by_newer[IGNORE][s] == 0;
        const bool want[KINDS] = {reached, reached, applied};
        const delta_owner &o = g.owners[static_cast<std::size_t>(g.owner_of[s])];
        for (int k = 0; k < KINDS; ++k)
            if (want[k] != static_cast<bool>(g.counts[k][s]))
                count_list(g, o, k, want[k]);
    }
}

bool is_applied(const delta_graph &g, unsigned s, unsigned target)
{
    return g.exists[s] && (on_chain(g, s, target) || g.by_any[kInclude][s] > 0) &&
        g.by_any[EXCLUDE][s] == 0 && g.by_any[IGNORE][s] == 0;
}

// The lists' state of no revision: nothing counted.
void clear_lists(delta_graph &g)
{
    std::size_t n = g.pred.size();
    g.chain.assign(n, 0);
    for (int k = 0; k < KINDS; ++k) {
        g.counts[k].assign(n, 0);
        g.by_any[k].assign(n, 0);
        g.by_newer[k].assign(n, 0);
    }
    g.queued.assign(n, 0);
    g.touched_mark.assign(n, 0);
    g.queue.clear();
    g.touched.clear();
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
    collect_owners(g, hist);
    clear_lists(g);
    return g;
}

void applied_set(delta_graph &g, unsigned target, std::vector<char> &applied)
{
    clear_lists(g);
    for (const delta_owner &o : g.owners)
        if (on_chain(g, o.serial, target)) {
            g.chain[o.serial] = 1;
            enqueue(g, o.serial);
        }
    settle(g);
    for (unsigned s : g.touched)
        g.touched_mark[s] = 0;
    g.touched.clear();
    applied.assign(g.pred.size(), 0);
    for (unsigned s = target; s != 0; s = g.pred[s])
        applied[s] = g.exists[s];
    for (unsigned s : g.named)
        applied[s] = is_applied(g, s, target);
}

void applied_changes(delta_graph &g, unsigned from, unsigned to, const std::vector<char> &applied,
                     std::vector<unsigned> &changes)
{
    changes.clear();
    // On the way between the two the chains differ: the deltas that no
    // list names change with them, the others are looked at below.
    for (unsigned a = from, b = to; a != b;) {
        unsigned &deeper = g.depth[a] >= g.depth[b] ? a : b;
        unsigned s = deeper;
        if (g.owner_of[s] >= 0) {
            g.chain[s] = on_chain(g, s, to);
            enqueue(g, s);
        }
        if (g.is_named[s])
            touch(g, s);
        else if (g.exists[s])
            changes.push_back(s);
        deeper = g.pred[deeper];
    }
    settle(g);
    for (unsigned s : g.touched) {
        g.touched_mark[s] = 0;
        if (is_applied(g, s, to) != static_cast<bool>(applied[s]))
            changes.push_back(s);
    }
    g.touched.clear();
}
