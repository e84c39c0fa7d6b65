// Archive emission for SCCS conversion, in the converters' fixed layout.
#include "sccs/sccs_emit.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/branchtag.h"
#include "common/diag.h"
#include "common/utcdate.h"
#include "format/dates.h"
#include "format/writer.h"
#include "sccs/sccs_delta_text.h"
#include "sccs/sccs_map.h"
#include "sccs/sccs_revision.h"

namespace {

constexpr std::size_t kNoRev = static_cast<std::size_t>(-1);

// Relations between the deltas, worked out once per file.
struct delta_links {
    std::vector<std::vector<std::size_t>> children; // by serial, table order
    std::vector<long> by_serial;
};

delta_links link_deltas(const sccs_history &hist)
{
    return {children_by_serial(hist), index_serials(hist)};
}

bool is_trunk(const sccs_delta &d)
{
    return classify_revision(d.rcs_rev) == kRevTrunk;
}

bool rev_less(const sccs_history &hist, std::size_t a, std::size_t b)
{
    return compare_revisions(hist.deltas[a].rcs_rev, hist.deltas[b].rcs_rev) < 0;
}

// Trunk deltas, highest archive number first.
std::vector<std::size_t> trunk_descending(const sccs_history &hist)
{
    std::vector<std::size_t> trunk;
    for (std::size_t i = 0; i < hist.deltas.size(); ++i)
        if (is_trunk(hist.deltas[i]))
            trunk.push_back(i);
    std::sort(trunk.begin(), trunk.end(), [&](std::size_t a, std::size_t b) { return rev_less(hist, b, a); });
    return trunk;
}

// The first revisions of the branches that start at delta x, ascending.
std::vector<std::size_t> branches_of(const sccs_history &hist, const delta_links &links, std::size_t x)
{
    const sccs_delta &d = hist.deltas[x];
    std::vector<std::size_t> out;
    if (d.serial < links.children.size())
        for (std::size_t kid : links.children[d.serial])
            if (!same_field_count(hist.deltas[kid].rcs_rev, d.rcs_rev))
                out.push_back(kid);
    std::sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) { return rev_less(hist, a, b); });
    return out;
}

// The next entry of a node: the next older trunk revision, or the next
// newer revision of the same branch.
std::size_t next_of(const sccs_history &hist, const delta_links &links, std::size_t x)
{
    const sccs_delta &d = hist.deltas[x];
    if (is_trunk(d)) {
        if (d.pred != 0 && d.pred < links.by_serial.size() && links.by_serial[d.pred] >= 0) {
            std::size_t p = static_cast<std::size_t>(links.by_serial[d.pred]);
            if (same_field_count(hist.deltas[p].rcs_rev, d.rcs_rev))
                return p;
        }
        return kNoRev;
    }
    if (d.serial < links.children.size())
        for (std::size_t kid : links.children[d.serial])
            if (same_field_count(hist.deltas[kid].rcs_rev, d.rcs_rev))
                return kid;
    return kNoRev;
}

// The lines, each ended by a line feed.
void append_lines(std::string &text, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        text += line;
        text += '\n';
    }
}

// The number of a branch revision without its last field.
std::string branch_number(const std::string &rev)
{
    return rev.substr(0, rev.rfind('.'));
}

// The newest revision of the branch that starts at delta x; the walk is
// bounded by the table, should the links ever form a loop.
std::size_t branch_tip(const sccs_history &hist, const delta_links &links, std::size_t x)
{
    for (std::size_t n = 0; n < hist.deltas.size(); ++n) {
        std::size_t next = next_of(hist, links, x);
        if (next == kNoRev)
            break;
        x = next;
    }
    return x;
}

// The symbols of the archive's branches (rcscompat), in ascending order of
// branch number.  Each is named after the SCCS branch of its newest delta:
// where renumbering joined SCCS branches into one archive branch, the name
// still ends at that SCCS branch's newest delta.
std::vector<rcs_named_revision> branch_symbols(const sccs_context &ctx, const delta_links &links)
{
    const sccs_history &hist = ctx.hist;
    std::vector<std::size_t> starts;
    for (std::size_t x = 0; x < hist.deltas.size(); ++x)
        for (std::size_t b : branches_of(hist, links, x))
            starts.push_back(b);
    std::sort(starts.begin(), starts.end(),
              [&](std::size_t a, std::size_t b) { return rev_less(hist, a, b); });
    branch_names names;
    std::vector<rcs_named_revision> symbols;
    for (std::size_t start : starts) {
        std::size_t tip = branch_tip(hist, links, start);
        symbols.push_back({names.claim(dotted_name("sccs", branch_number(hist.deltas[tip].sid))),
                           branch_tag_number(branch_number(hist.deltas[start].rcs_rev))});
    }
    return symbols;
}

// The admin section: the default revision as the branch entry, the SCCS
// users as the access list, no locks; with rcscompat the branch symbols.
// Keywords in an SCCS text are part of the text, so with rcscompat no
// reader may expand them; the decoded texts of an encoded history are
// bytes, kept byte for byte.
void write_admin(sccs_context &ctx, const delta_links &links, std::size_t head, std::size_t default_index)
{
    rcs_admin admin;
    admin.layout = ctx.settings.rcscompat ? kRcsTolmachCompatLayout : kRcsPlainLayout;
    if (head != kNoRev)
        admin.head = ctx.hist.deltas[head].rcs_rev;
    if (default_index != kNoRev)
        admin.branch = ctx.hist.deltas[default_index].rcs_rev;
    std::string access;
    for (std::size_t i = 0; i < ctx.hist.users.size(); ++i)
        access += (i > 0 ? " " : "") + ctx.hist.users[i];
    admin.access = access;
    if (ctx.settings.rcscompat)
        admin.symbols = branch_symbols(ctx, links);
    admin.strict = ctx.settings.strict_locks && !ctx.joint_edit;
    admin.comment = ctx.comment_leader;
    admin.binary = ctx.encoded;
    rcs_write_admin(ctx.out, admin);
}

void write_node(sccs_context &ctx, const delta_links &links, std::size_t x)
{
    const sccs_delta &d = ctx.hist.deltas[x];
    std::string date = archive_date(d.date, ctx.settings.rcscompat);
    rcs_delta_node node {d.rcs_rev, date, d.user, {}, {}};
    for (std::size_t b : branches_of(ctx.hist, links, x))
        node.branches.push_back(ctx.hist.deltas[b].rcs_rev);
    if (std::size_t next = next_of(ctx.hist, links, x); next != kNoRev)
        node.next = ctx.hist.deltas[next].rcs_rev;
    rcs_write_delta_node(ctx.out, node);
}

// The log of a delta: its MR numbers, when it has any, then its comments.
std::string delta_log(const sccs_delta &d)
{
    std::string log;
    if (!d.mr_lines.empty()) {
        log = "MR numbers:\n";
        append_lines(log, d.mr_lines);
        log += '\n';
    }
    append_lines(log, d.comment_lines);
    return log;
}

// One deltatext.
bool write_deltatext(sccs_context &ctx, std::size_t d, std::size_t p, bool head)
{
    const sccs_delta &delta = ctx.hist.deltas[d];
    rcs_begin_deltatext(ctx.out, delta.rcs_rev, delta_log(delta));
    errno = 0;
    bool ok = build_delta_text(ctx, d, p, head);
    rcs_end_deltatext(ctx.out);
    return ok;
}

// The deltatexts of branch revision b, of every branch that starts at b
// (highest first), and of the rest of b's branch, depth first.
bool write_branch_texts(sccs_context &ctx, const delta_links &links, std::size_t b, std::size_t parent)
{
    std::vector<std::pair<std::size_t, std::size_t>> pending {{b, parent}};
    while (!pending.empty()) {
        auto [rev, from] = pending.back();
        pending.pop_back();
        if (!write_deltatext(ctx, rev, from, false) || std::ferror(ctx.out))
            return false;
        std::size_t next = next_of(ctx.hist, links, rev);
        if (next != kNoRev)
            pending.emplace_back(next, rev);
        for (std::size_t sub : branches_of(ctx.hist, links, rev))
            pending.emplace_back(sub, rev);
    }
    return true;
}

// The date field converted from local time to UTC, or an empty text when
// it is no valid time.
std::string utc_archive_date(std::string_view sccs_date)
{
    rcs_date local, utc;
    bool short_year = false;
    if (!rcs_parse_date(sccs_date, local, short_year))
        return "";
    // A two-digit year stands for 1969 to 2068.
    if (short_year)
        local.year += local.year <= 68 ? 2000 : 1900;
    if (!utc_from_local(local, utc))
        return "";
    if (short_year && utc.year >= 1969 && utc.year <= 1999)
        utc.year -= 1900;
    return rcs_format_date(utc);
}

// Depth first from the head: a revision, the rest of its list, then its
// branches in ascending order.  An explicit stack keeps long histories off
// the call stack; each delta is taken once.
std::vector<std::size_t> depth_first_order(const sccs_history &hist, std::size_t head)
{
    delta_links links = link_deltas(hist);
    std::vector<bool> taken(hist.deltas.size(), false);
    std::vector<std::size_t> order, pending {head};
    while (!pending.empty()) {
        std::size_t x = pending.back();
        pending.pop_back();
        if (taken[x])
            continue;
        taken[x] = true;
        order.push_back(x);
        std::vector<std::size_t> branches = branches_of(hist, links, x);
        pending.insert(pending.end(), branches.rbegin(), branches.rend());
        std::size_t next = next_of(hist, links, x);
        if (next != kNoRev)
            pending.push_back(next);
    }
    return order;
}

} // namespace

std::string archive_date(std::string_view sccs_date, bool utc)
{
    if (utc) {
        std::string converted = utc_archive_date(sccs_date);
        if (!converted.empty())
            return converted;
    }
    std::size_t dot = sccs_date.find('.');
    std::string_view year = sccs_date.substr(0, dot);
    bool two_digits =
        year.size() == 2 && year[0] >= '0' && year[0] <= '9' && year[1] >= '0' && year[1] <= '9';
    if (two_digits && (year[0] - '0') * 10 + (year[1] - '0') <= 68)
        return "20" + std::string(sccs_date);
    return std::string(sccs_date);
}

std::vector<std::size_t> archive_node_order(const sccs_history &hist, bool depth_first)
{
    std::vector<std::size_t> order = trunk_descending(hist);
    std::vector<std::size_t> branch;
    for (std::size_t i = 0; i < hist.deltas.size(); ++i)
        if (!is_trunk(hist.deltas[i]))
            branch.push_back(i);
    std::sort(branch.begin(), branch.end(),
              [&](std::size_t a, std::size_t b) { return rev_less(hist, a, b); });
    order.insert(order.end(), branch.begin(), branch.end());
    if (!depth_first || order.empty())
        return order;
    std::vector<std::size_t> walk = depth_first_order(hist, order.front());
    std::vector<bool> walked(hist.deltas.size(), false);
    for (std::size_t x : walk)
        walked[x] = true;
    for (std::size_t x : order)
        if (!walked[x])
            walk.push_back(x);
    return walk;
}

bool write_archive_header(sccs_context &ctx)
{
    std::FILE *out = ctx.out;
    std::vector<std::size_t> trunk = trunk_descending(ctx.hist);
    std::size_t default_index = kNoRev;
    if (ctx.hist.has_default_rev) {
        for (std::size_t i = 0; i < ctx.hist.deltas.size() && default_index == kNoRev; ++i)
            if (ctx.hist.deltas[i].sid == ctx.hist.default_rev)
                default_index = i;
        if (default_index == kNoRev) {
            diag_error(0, "bad default revision in d flag in SCCS file %s\n", ctx.input_name.c_str());
            return false;
        }
    }
    delta_links links = link_deltas(ctx.hist);
    write_admin(ctx, links, trunk.empty() ? kNoRev : trunk[0], default_index);

    for (std::size_t x : archive_node_order(ctx.hist, ctx.settings.rcscompat))
        write_node(ctx, links, x);

    std::string desc;
    append_lines(desc, ctx.hist.desc_lines);
    rcs_write_description(out, desc);
    return !std::ferror(out);
}

bool write_deltatexts(sccs_context &ctx)
{
    delta_links links = link_deltas(ctx.hist);
    std::vector<std::size_t> trunk = trunk_descending(ctx.hist);
    for (std::size_t k = 0; k < trunk.size(); ++k) {
        std::size_t d = trunk[k];
        const char *rev = ctx.hist.deltas[d].rcs_rev.c_str();
        if (!write_deltatext(ctx, d, k == 0 ? kNoRev : trunk[k - 1], k == 0)) {
            if (!std::ferror(ctx.out))
                diag_error(1, "unable to write text for revision %s in file %s", rev,
                           ctx.output_path.c_str());
            return false;
        }
        if (std::ferror(ctx.out))
            return false;
        std::vector<std::size_t> branches = branches_of(ctx.hist, links, d);
        for (std::size_t i = branches.size(); i-- > 0;) {
            if (!write_branch_texts(ctx, links, branches[i], d)) {
                if (!std::ferror(ctx.out))
                    diag_error(1, "unable to write branch of revision %s in file %s", rev,
                               ctx.output_path.c_str());
                return false;
            }
        }
    }
    return true;
}
