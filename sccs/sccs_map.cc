// Numbering SCCS deltas as archive revisions.
#include "sccs/sccs_map.h"

#include <algorithm>
#include <cstdio>

#include "common/diag.h"
#include "common/rcsformat.h"
#include "sccs/sccs_revision.h"

namespace {

bool refuse(const sccs_context &ctx, const char *format)
{
    diag_error(0, format, ctx.input_name.c_str());
    return false;
}

bool refuse_rev(const sccs_context &ctx, const char *format, const sccs_delta &d)
{
    diag_error(0, format, d.sid.c_str(), ctx.input_name.c_str());
    return false;
}

bool is_trunk(const sccs_delta &d)
{
    return classify_revision(d.sid) == REV_TRUNK;
}

// Index of the lowest trunk delta, or -1 when there is none.
long lowest_trunk(const sccs_history &hist)
{
    long low = -1;
    for (std::size_t i = 0; i < hist.deltas.size(); ++i)
        if (is_trunk(hist.deltas[i])) {
            // Of equal numbers the older delta counts as the lower.
            const sccs_delta *cur = low < 0 ? nullptr : &hist.deltas[static_cast<std::size_t>(low)];
            int c = cur ? compare_revisions(hist.deltas[i].sid, cur->sid) : -1;
            if (c < 0 || (c == 0 && hist.deltas[i].serial < cur->serial))
                low = static_cast<long>(i);
        }
    return low;
}

// Every serial names one delta, every predecessor names an older delta,
// and every chain of predecessors ends at the lowest trunk delta.
bool check_links(const sccs_context &ctx, const std::vector<long> &by_serial, std::size_t low)
{
    const std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        const sccs_delta &d = deltas[i];
        if (d.serial == 0)
            return refuse_rev(ctx, "SCCS revision %s has serial number 0 in SCCS file %s", d);
        if (by_serial[d.serial] != static_cast<long>(i))
            return refuse_rev(ctx, "serial number of SCCS revision %s is not unique in SCCS file %s", d);
    }
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        const sccs_delta &d = deltas[i];
        if (d.pred != 0 && (d.pred >= by_serial.size() || by_serial[d.pred] < 0))
            return refuse_rev(ctx, "predecessor of SCCS revision %s names no delta in SCCS file %s", d);
        if (i == low) {
            if (d.pred != 0)
                return refuse_rev(ctx, "lowest trunk revision %s has a predecessor in SCCS file %s", d);
            continue;
        }
        // Predecessors being older, every chain descends to the oldest
        // delta, which is the lowest trunk delta.
        if (d.pred == 0 || d.pred >= d.serial)
            return refuse_rev(
                ctx, "SCCS revision %s does not descend from the lowest trunk revision in SCCS file %s", d);
    }
    return true;
}

// The trunk is one chain: each trunk delta is made from the next lower one.
bool check_trunk(const sccs_context &ctx, const std::vector<long> &by_serial)
{
    const std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    std::vector<std::size_t> trunk;
    for (std::size_t i = 0; i < deltas.size(); ++i)
        if (is_trunk(deltas[i]))
            trunk.push_back(i);
    std::sort(trunk.begin(), trunk.end(), [&](std::size_t a, std::size_t b) {
        return compare_revisions(deltas[a].sid, deltas[b].sid) < 0;
    });
    for (std::size_t k = 1; k < trunk.size(); ++k) {
        const sccs_delta &d = deltas[trunk[k]];
        const sccs_delta &lower = deltas[trunk[k - 1]];
        if (compare_revisions(d.sid, lower.sid) == 0)
            return refuse_rev(ctx, "trunk revision %s occurs twice in SCCS file %s", d);
        if (by_serial[d.pred] != static_cast<long>(trunk[k - 1]))
            return refuse_rev(
                ctx, "trunk revision %s is not made from the next lower trunk revision in SCCS file %s", d);
    }
    return true;
}

// Deltas in ascending serial order from the lowest trunk delta on.
std::vector<std::size_t> serial_order(const std::vector<long> &by_serial)
{
    std::vector<std::size_t> order;
    for (long index : by_serial)
        if (index >= 0)
            order.push_back(static_cast<std::size_t>(index));
    return order;
}

// Step through the children: decides whether numbers must change, and
// refuses a trunk delta grown from a branch.  -1 on error.
int needs_renumbering(const sccs_context &ctx, const std::vector<std::size_t> &order,
                      const std::vector<std::vector<std::size_t>> &children)
{
    const std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    bool renumber = false;
    for (std::size_t x : order) {
        bool trunk = is_trunk(deltas[x]);
        const std::vector<std::size_t> &kids = children[deltas[x].serial];
        for (std::size_t k = 0; k < kids.size(); ++k) {
            bool kid_trunk = is_trunk(deltas[kids[k]]);
            if (trunk && !kid_trunk)
                renumber = true;
            if (!trunk && kid_trunk) {
                refuse(ctx, "trunk revision cannot be child of branch in SCCS file %s");
                return -1;
            }
            if (!trunk && k > 0)
                renumber = true;
        }
    }
    return renumber ? 1 : 0;
}

// False when a number grows longer than a word of the archive text may
// be (branches nested hundreds deep); numbers stop growing there.
bool renumber(sccs_context &ctx, const std::vector<std::size_t> &order,
              const std::vector<std::vector<std::size_t>> &children, std::size_t low)
{
    std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    deltas[low].rcs_rev = deltas[low].sid;
    for (std::size_t x : order) {
        const sccs_delta &parent = deltas[x];
        bool trunk = is_trunk(parent);
        unsigned counter = 0;
        for (std::size_t kid : children[parent.serial]) {
            sccs_delta &d = deltas[kid];
            char branch[32];
            if (trunk && is_trunk(d)) {
                d.rcs_rev = d.sid;
                continue;
            }
            ++counter;
            if (!trunk && counter == 1) {
                d.rcs_rev = increase_last_field(parent.rcs_rev);
            } else {
                std::snprintf(branch, sizeof branch, ".%u.1", trunk ? counter : counter - 1);
                d.rcs_rev = parent.rcs_rev + branch;
            }
            if (d.rcs_rev.size() > rcs_max_word)
                return refuse(ctx, "branches nest too deeply for archive revision numbers in SCCS file %s");
        }
    }
    return true;
}

// Takes the removed deltas out of the table.  A predecessor link to one
// goes on to its own predecessor, as get's chain passes through it.
void drop_removed(sccs_history &hist)
{
    for (const sccs_delta &d : hist.deltas)
        if (d.removed)
            hist.removed.push_back({d.serial, d.pred});
    if (hist.removed.empty())
        return;
    // In place: a copy would double the table of a long history.
    hist.deltas.erase(
        std::remove_if(hist.deltas.begin(), hist.deltas.end(), [](const sccs_delta &d) { return d.removed; }),
        hist.deltas.end());
    unsigned top = 0;
    for (const sccs_removed &r : hist.removed)
        top = std::max(top, r.serial);
    std::vector<unsigned> removed_pred(top + 1, 0);
    std::vector<char> is_removed(top + 1, 0);
    for (const sccs_removed &r : hist.removed) {
        is_removed[r.serial] = 1;
        removed_pred[r.serial] = r.pred;
    }
    for (sccs_delta &d : hist.deltas)
        while (d.pred <= top && is_removed[d.pred] && removed_pred[d.pred] < d.pred)
            d.pred = removed_pred[d.pred];
}

} // namespace

std::vector<long> index_serials(const sccs_history &hist)
{
    unsigned top = 0;
    for (const sccs_delta &d : hist.deltas)
        top = std::max(top, d.serial);
    std::vector<long> by_serial(top + 1, -1);
    for (std::size_t i = hist.deltas.size(); i-- > 0;)
        by_serial[hist.deltas[i].serial] = static_cast<long>(i);
    return by_serial;
}

std::vector<std::vector<std::size_t>> children_by_serial(const sccs_history &hist)
{
    unsigned top = 0;
    for (const sccs_delta &d : hist.deltas)
        top = std::max({top, d.serial, d.pred});
    std::vector<std::vector<std::size_t>> children(top + 1);
    for (std::size_t i = 0; i < hist.deltas.size(); ++i)
        if (hist.deltas[i].pred != 0)
            children[hist.deltas[i].pred].push_back(i);
    return children;
}

bool map_revisions(sccs_context &ctx)
{
    drop_removed(ctx.hist);
    std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    for (const sccs_delta &d : deltas) {
        rev_class c = classify_revision(d.sid);
        if (c == REV_MALFORMED || (c == REV_TRUNK && !fields_fit(d.sid)))
            return refuse(ctx, "bad revision number in SCCS file %s");
    }
    if (deltas.empty())
        return true;
    long low_index = lowest_trunk(ctx.hist);
    if (low_index < 0)
        return refuse(ctx, "no trunk revisions in SCCS file %s");
    std::size_t low = static_cast<std::size_t>(low_index);
    for (const sccs_delta &d : deltas)
        if (d.serial < deltas[low].serial)
            return refuse(ctx, "SCCS file %s has a branch as the lowest revision");

    std::vector<long> by_serial = index_serials(ctx.hist);
    if (!check_links(ctx, by_serial, low))
        return false;
    std::vector<std::vector<std::size_t>> children = children_by_serial(ctx.hist);
    std::vector<std::size_t> order = serial_order(by_serial);
    int change = needs_renumbering(ctx, order, children);
    if (change < 0 || !check_trunk(ctx, by_serial))
        return false;

    if (change == 0) {
        for (sccs_delta &d : deltas)
            d.rcs_rev = d.sid;
        if (ctx.verbose)
            std::fputs("SCCS revision numbers preserved in RCS file\n", diag_stream());
        return true;
    }
    if (!renumber(ctx, order, children, low))
        return false;
    if (ctx.verbose)
        for (const sccs_delta &d : deltas)
            std::fprintf(diag_stream(), "SCCS revision %s becomes RCS revision %s\n", d.sid.c_str(),
                         d.rcs_rev.c_str());
    return true;
}
