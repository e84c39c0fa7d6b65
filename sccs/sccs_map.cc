// Numbering SCCS deltas as archive revisions.
#include "sccs/sccs_map.h"

#include <algorithm>
#include <cstdio>

#include "common/diag.h"
#include "format/keywords.h"
#include "sccs/sccs_revision.h"

namespace {

// The format must hold exactly one %s, which takes the input name. The result is always false, so
// a bool caller can report and fail in one return statement.
bool refuse(const sccs_context &ctx, const char *format)
{
    diag_error(0, format, ctx.input_name.c_str());
    return false;
}

// The format must name the revision first and the file second, the order in which the arguments
// are passed.
bool refuse_rev(const sccs_context &ctx, const char *format, const sccs_delta &d)
{
    diag_error(0, format, d.sid.c_str(), ctx.input_name.c_str());
    return false;
}

bool is_trunk(const sccs_delta &d)
{
    return classify_revision(d.sid) == kRevTrunk;
}

// Index of the lowest trunk delta, or -1 when there is none.
long lowest_trunk(const sccs_history &hist)
{
    long low = -1;
    for (std::size_t i = 0; i < hist.deltas.size(); ++i)
        if (is_trunk(hist.deltas[i])) {
            // Of equal numbers the older delta counts as the lower.
            const sccs_delta *cur = low < 0 ? nullptr : &hist.deltas[static_cast<std::size_t>(low)];
            // While no trunk delta has been found, cur is null and c is -1, so the test below
            // takes the first one without reaching cur->serial.
            int c = cur ? compare_revisions(hist.deltas[i].sid, cur->sid) : -1;
            if (c < 0 || (c == 0 && hist.deltas[i].serial < cur->serial))
                low = static_cast<long>(i);
        }
    return low;
}

// No serial is 0 (the reader lets no two deltas share one), every
// predecessor names an older delta, and every chain of predecessors ends
// at the lowest trunk delta.
bool check_links(const sccs_context &ctx, const std::vector<long> &by_serial, std::size_t low)
{
    const std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    for (const sccs_delta &d : deltas)
        if (d.serial == 0)
            return refuse_rev(ctx, "SCCS revision %s has serial number 0 in SCCS file %s", d);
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

using child_lists = std::vector<std::vector<std::size_t>>;

// The child that goes on with the line of a delta with a trunk SID: its
// trunk child with the highest SID (the first of equal ones), on the
// archive's trunk only one above the delta's own; -1 for none.
long line_successor(const std::vector<sccs_delta> &deltas, const sccs_delta &parent,
                    const std::vector<std::size_t> &kids, bool on_trunk)
{
    long best = -1;
    for (std::size_t kid : kids) {
        const sccs_delta &d = deltas[kid];
        if (!is_trunk(d) || (on_trunk && compare_revisions(d.sid, parent.sid) <= 0))
            continue;
        if (best < 0 || compare_revisions(d.sid, deltas[static_cast<std::size_t>(best)].sid) > 0)
            best = static_cast<long>(kid);
    }
    return best;
}

// The archive's trunk, by index: from the lowest trunk delta, each time
// the successor on the line.  Any other trunk child was made from a
// revision that already had a later trunk successor (a fix of an old
// release); it starts a branch, and so do its trunk descendants.
std::vector<char> trunk_line(const sccs_history &hist, const child_lists &children, std::size_t low)
{
    std::vector<char> on(hist.deltas.size(), 0);
    for (long x = static_cast<long>(low); x >= 0;) {
        const sccs_delta &d = hist.deltas[static_cast<std::size_t>(x)];
        on[static_cast<std::size_t>(x)] = 1;
        x = line_successor(hist.deltas, d, children[d.serial], true);
    }
    return on;
}

// No SID is on the trunk twice.  (The archive's trunk rises along its
// line by construction.)
bool check_trunk(const sccs_context &ctx)
{
    const std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    std::vector<std::size_t> trunk;
    for (std::size_t i = 0; i < deltas.size(); ++i)
        if (is_trunk(deltas[i]))
            trunk.push_back(i);
    std::sort(trunk.begin(), trunk.end(), [&](std::size_t a, std::size_t b) {
        return compare_revisions(deltas[a].sid, deltas[b].sid) < 0;
    });
    for (std::size_t k = 1; k < trunk.size(); ++k)
        if (compare_revisions(deltas[trunk[k]].sid, deltas[trunk[k - 1]].sid) == 0)
            return refuse_rev(ctx, "trunk revision %s occurs twice in SCCS file %s", deltas[trunk[k]]);
    return true;
}

// Deltas in ascending serial order from the lowest trunk delta on.
std::vector<std::size_t> serial_order(const std::vector<long> &by_serial)
{
    // by_serial is indexed by serial, so walking it gives ascending order. As check_links has made
    // every predecessor's serial smaller, a parent comes before its children, which renumber
    // needs.
    std::vector<std::size_t> order;
    for (long index : by_serial)
        if (index >= 0)
            order.push_back(static_cast<std::size_t>(index));
    return order;
}

// Step through the children: decides whether numbers must change, and
// refuses a trunk delta grown from a branch.  -1 on error.
int needs_renumbering(const sccs_context &ctx, const std::vector<std::size_t> &order,
                      const child_lists &children, const std::vector<char> &line)
{
    const std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    bool renumber = false;
    for (std::size_t x : order) {
        bool trunk = is_trunk(deltas[x]);
        if (trunk && !line[x])
            renumber = true;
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

// d starts branch number counter of parent.
void start_branch(sccs_delta &d, const sccs_delta &parent, unsigned counter)
{
    char branch[32];
    std::snprintf(branch, sizeof branch, ".%u.1", counter);
    d.rcs_rev = parent.rcs_rev + branch;
}

// The children of a branch delta: the newest continues its branch, the
// others start branches of it.
void number_branch_children(std::vector<sccs_delta> &deltas, const sccs_delta &parent,
                            const std::vector<std::size_t> &kids)
{
    for (std::size_t k = 0; k < kids.size(); ++k) {
        if (k == 0)
            deltas[kids[k]].rcs_rev = increase_last_field(parent.rcs_rev);
        else
            start_branch(deltas[kids[k]], parent, static_cast<unsigned>(k));
    }
}

// The children of a delta with a trunk SID: its line's successor goes on
// with the parent's line (keeping its SID on the archive's trunk), the
// branch children start branches, newest first, and the other trunk
// children start the branches after those, lowest SID first, each with a
// warning.
void number_trunk_children(const sccs_context &ctx, std::vector<sccs_delta> &deltas, const sccs_delta &parent,
                           const std::vector<std::size_t> &kids, bool on_trunk)
{
    long next = line_successor(deltas, parent, kids, on_trunk);
    if (next >= 0) {
        sccs_delta &d = deltas[static_cast<std::size_t>(next)];
        d.rcs_rev = on_trunk ? d.sid : increase_last_field(parent.rcs_rev);
    }
    unsigned counter = 0;
    std::vector<std::size_t> forks;
    for (std::size_t kid : kids) {
        if (!is_trunk(deltas[kid]))
            start_branch(deltas[kid], parent, ++counter);
        else if (static_cast<long>(kid) != next)
            forks.push_back(kid);
    }
    std::sort(forks.begin(), forks.end(), [&](std::size_t a, std::size_t b) {
        return compare_revisions(deltas[a].sid, deltas[b].sid) < 0;
    });
    for (std::size_t kid : forks) {
        start_branch(deltas[kid], parent, ++counter);
        diag_warning(
            0, "trunk of SCCS file %s forks at revision %s: SCCS revision %s becomes RCS revision %s",
            ctx.input_name.c_str(), parent.sid.c_str(), deltas[kid].sid.c_str(), deltas[kid].rcs_rev.c_str());
    }
}

// False when a number grows longer than a word of the archive text may
// be (branches nested hundreds deep); numbers stop growing there.
bool renumber(sccs_context &ctx, const std::vector<std::size_t> &order, const child_lists &children,
              const std::vector<char> &line, std::size_t low)
{
    std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    deltas[low].rcs_rev = deltas[low].sid;
    for (std::size_t x : order) {
        const sccs_delta &parent = deltas[x];
        const std::vector<std::size_t> &kids = children[parent.serial];
        if (is_trunk(parent))
            number_trunk_children(ctx, deltas, parent, kids, line[x]);
        else
            number_branch_children(deltas, parent, kids);
        for (std::size_t kid : kids)
            if (deltas[kid].rcs_rev.size() > kRcsMaxWord)
                return refuse(ctx, "branches nest too deeply for archive revision numbers in SCCS file %s");
    }
    return true;
}

// Takes the removed deltas out of the table.  A predecessor link to one
// goes on to its own predecessor, as get's chain passes through it.
void drop_removed(sccs_history &hist)
{
    for (const sccs_delta &d : hist.deltas)
        if (d.removed())
            hist.removed.push_back({d.serial, d.pred});
    if (hist.removed.empty())
        return;
    // In place: a copy would double the table of a long history.
    hist.deltas.erase(std::remove_if(hist.deltas.begin(), hist.deltas.end(),
                                     [](const sccs_delta &d) { return d.removed(); }),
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
    // Walking backwards lets the first delta of the table win a shared serial; check_links relies
    // on finding the others displaced. Serials without a delta stay -1.
    for (std::size_t i = hist.deltas.size(); i-- > 0;)
        by_serial[hist.deltas[i].serial] = static_cast<long>(i);
    return by_serial;
}

std::vector<std::vector<std::size_t>> children_by_serial(const sccs_history &hist)
{
    unsigned top = 0;
    // Predecessors count towards the size too, since one may be higher than every serial present.
    for (const sccs_delta &d : hist.deltas)
        top = std::max({top, d.serial, d.pred});
    std::vector<std::vector<std::size_t>> children(top + 1);
    // Each child list keeps table order, and renumber hands out branch numbers in that order.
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
        if (c == kRevMalformed || (c == kRevTrunk && !fields_fit(d.sid)))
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
    child_lists children = children_by_serial(ctx.hist);
    std::vector<std::size_t> order = serial_order(by_serial);
    std::vector<char> line = trunk_line(ctx.hist, children, low);
    int change = needs_renumbering(ctx, order, children, line);
    if (change < 0 || !check_trunk(ctx))
        return false;

    if (change == 0) {
        for (sccs_delta &d : deltas)
            d.rcs_rev = d.sid;
        if (ctx.settings.verbose)
            diag_note(0, "SCCS revision numbers preserved in RCS file");
        return true;
    }
    if (!renumber(ctx, order, children, line, low))
        return false;
    if (ctx.settings.verbose)
        for (const sccs_delta &d : deltas)
            diag_note(0, "SCCS revision %s becomes RCS revision %s", d.sid.c_str(), d.rcs_rev.c_str());
    return true;
}
