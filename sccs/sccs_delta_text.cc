// One pass over the weave per deltatext.
//
// Every open insert or delete block carries two flags.  Outside the target
// revision's own change blocks, in_change is clear and mark tells whether
// the lines belong to the base text of the script.  Inside them, in_change
// is set and mark tells the added side (set) from the removed side
// (clear).  Only the top block's flags decide what happens to a text line.
#include "sccs/sccs_delta_text.h"

#include "sccs/sccs_body_index.h"

#include <string_view>
#include <vector>

#include "sccs/sccs_map.h"
#include "common/rcsformat.h"
#include "sccs/sccs_revision.h"

namespace {

enum block_kind { BLOCK_INSERT, BLOCK_DELETE };

struct weave_block {
    block_kind kind;
    unsigned serial;
    bool in_change;
    bool mark;
};

// The open blocks, lowest first.
struct weave_stack {
    std::vector<weave_block> blocks;
    std::vector<unsigned char> open;         // by serial: a block of it is open
};

// What a delta is to the revision being written.
enum delta_role : signed char { ROLE_NONE = -1, ROLE_OTHER, ROLE_APPLIED, ROLE_TARGET };

struct weave_pass {
    explicit weave_pass(sccs_context &c) : ctx(c) {}

    sccs_context &ctx;
    bool branch = false;                     // the class of the revision written
    bool head = false;
    unsigned target = 0;                     // serial of the target revision
    std::vector<signed char> roles;          // by serial
    weave_stack stack;
    weave_stack ahead_stack;                 // the look-ahead's copy
    long line_no = 0;                        // base text lines gone by
    unsigned char rules[2][2][5] = {};       // flags (in_change << 1 | mark) by kind, applied, below
};

std::vector<unsigned long> fields_of(std::string_view rev)
{
    std::vector<unsigned long> fields(1, 0);
    for (char c : rev) {
        if (c == '.')
            fields.push_back(0);
        else
            fields.back() = fields.back() * 10 + static_cast<unsigned long>(c - '0');
    }
    return fields;
}

// Lies x on the line of descent of the target t (x not t itself)?
bool is_applied(const std::vector<unsigned long> &x, const std::vector<unsigned long> &t,
                bool branch_target)
{
    if (x.size() == 2) {
        if (!branch_target)
            return x < t;
        return x[0] < t[0] || (x[0] == t[0] && x[1] <= t[1]);
    }
    if (!branch_target || x.size() > t.size() || x == t)
        return false;
    std::size_t last = x.size() - 1;
    for (std::size_t i = 0; i < last; ++i)
        if (x[i] != t[i])
            return false;
    return x[last] <= t[last];
}

void assign_roles(weave_pass &w, std::size_t t)
{
    sccs_context &ctx = w.ctx;
    const std::vector<sccs_delta> &deltas = ctx.hist.deltas;
    if (ctx.rev_fields.size() != deltas.size()) {
        ctx.rev_fields.clear();
        for (const sccs_delta &d : deltas)
            ctx.rev_fields.push_back(fields_of(d.rcs_rev));
        ctx.delta_of_serial = index_serials(ctx.hist);
    }
    const std::vector<long> &by_serial = ctx.delta_of_serial;
    const std::vector<unsigned long> &target = ctx.rev_fields[t];
    w.target = deltas[t].serial;
    w.roles.assign(by_serial.size(), ROLE_NONE);
    for (std::size_t s = 0; s < by_serial.size(); ++s) {
        if (by_serial[s] < 0)
            continue;
        std::size_t x = static_cast<std::size_t>(by_serial[s]);
        if (deltas[x].serial == w.target)
            w.roles[s] = ROLE_TARGET;
        else
            w.roles[s] = is_applied(ctx.rev_fields[x], target, w.branch) ? ROLE_APPLIED : ROLE_OTHER;
    }
}

delta_role role_of(const weave_pass &w, unsigned serial)
{
    return serial < w.roles.size() ? static_cast<delta_role>(w.roles[serial]) : ROLE_NONE;
}

// The flags of a block that is not the target's own, from its kind,
// whether its revision is applied, and the block below it.
void table_flags(bool branch, weave_block &b, bool applied, const weave_block *below)
{
    bool insert = b.kind == BLOCK_INSERT;
    if (insert && !applied) {
        b.in_change = false;
        b.mark = false;
    } else if (!below) {
        b.in_change = false;
        b.mark = insert || !applied;
    } else if (!below->in_change) {
        b.in_change = false;
        b.mark = insert || !applied ? below->mark : false;
    } else if (insert) {
        bool m = below->mark;
        b.in_change = branch ? !m : m;
        b.mark = branch ? m : true;
    } else if (!applied) {
        b.in_change = true;
        b.mark = below->mark;
    } else {
        bool m = below->mark;
        b.in_change = branch ? m : !m;
        b.mark = branch ? m : false;
    }
}

// Index of the state of the block below: none, or its two flags.
int below_state(const weave_block *below)
{
    return below ? 1 + (below->in_change << 1 | below->mark) : 0;
}

// The table of the flag rule for every kind, applied state and state of
// the block below, worked out once per pass.
void fill_rules(weave_pass &w)
{
    for (int kind = 0; kind < 2; ++kind)
        for (int applied = 0; applied < 2; ++applied)
            for (int state = 0; state < 5; ++state) {
                weave_block below{BLOCK_INSERT, 0, (state - 1) >> 1 != 0, ((state - 1) & 1) != 0};
                weave_block b{static_cast<block_kind>(kind), 0, false, false};
                table_flags(w.branch, b, applied != 0, state == 0 ? nullptr : &below);
                w.rules[kind][applied][state] = static_cast<unsigned char>(b.in_change << 1 | b.mark);
            }
}

// Sets the flags of block b from the block below it.  With own_rule the
// target's own blocks take theirs, unless what lies below is in neither
// text.
void set_flags(const weave_pass &w, weave_block &b, const weave_block *below, bool own_rule)
{
    if (own_rule && b.serial == w.target) {
        // Lines that neither text holds (an applied revision deleted them, or
        // a revision not applied inserted them) stay out of both, whoever
        // changes them; only a damaged body puts the target's block there.
        if (below && !below->in_change && !below->mark) {
            b.in_change = false;
            b.mark = false;
            return;
        }
        b.in_change = true;
        b.mark = (b.kind == BLOCK_INSERT) == w.branch;
        return;
    }
    bool applied = role_of(w, b.serial) == ROLE_APPLIED;
    unsigned char f = w.rules[b.kind][applied][below_state(below)];
    b.in_change = (f & 2) != 0;
    b.mark = (f & 1) != 0;
}

// Pushes the block that an I or D item opens.
bool push_block(const weave_pass &w, weave_stack &stack, const body_item &item, bool own_rule)
{
    weave_block b{item.kind() == BODY_INSERT ? BLOCK_INSERT : BLOCK_DELETE, item.value(), false, false};
    if (role_of(w, b.serial) == ROLE_NONE)
        return false;
    // A delta's blocks never lie inside each other: such a body is damaged.
    if (stack.open[b.serial])
        return false;
    set_flags(w, b, stack.blocks.empty() ? nullptr : &stack.blocks.back(), own_rule);
    stack.blocks.push_back(b);
    stack.open[b.serial] = 1;
    return true;
}

// Ends the block with this serial.  A block closed below the top is taken
// out and the flags of every block above it are computed again, from the
// lowest upwards, the target's own blocks keeping their own rule.
bool close_below(const weave_pass &w, weave_stack &stack, unsigned serial)
{
    std::vector<weave_block> &blocks = stack.blocks;
    if (serial >= stack.open.size() || !stack.open[serial])
        return false;
    std::size_t i = blocks.size() - 1;
    while (i-- > 0)
        if (blocks[i].serial == serial)
            break;
    if (i == static_cast<std::size_t>(-1))
        return false;
    blocks.erase(blocks.begin() + static_cast<long>(i));
    stack.open[serial] = 0;
    for (std::size_t j = i; j < blocks.size(); ++j)
        set_flags(w, blocks[j], j == 0 ? nullptr : &blocks[j - 1], true);
    return true;
}

inline bool close_block(const weave_pass &w, weave_stack &stack, unsigned serial)
{
    if (stack.blocks.empty())
        return false;
    if (stack.blocks.back().serial == serial) {
        stack.blocks.pop_back();
        stack.open[serial] = 0;
        return true;
    }
    return close_below(w, stack, serial);
}

// Counts the lines of the block that item `at` opened that fall inside the
// target's change, reading ahead on a copy of the stack.  -1 when the body
// is malformed.
long count_block(weave_pass &w, std::size_t at, unsigned serial)
{
    const std::vector<body_item> &body = w.ctx.body.items;
    weave_stack &copy = w.ahead_stack;
    copy.blocks = w.stack.blocks;
    copy.open = w.stack.open;
    long k = 0;
    bool ok = true;
    for (std::size_t i = at + 1; ok && i < body.size(); ++i) {
        const body_item &item = body[i];
        if (item.kind() == BODY_TEXT) {
            if (copy.blocks.empty())
                ok = false;
            else if (copy.blocks.back().in_change)
                k += item.value();
        } else if (item.kind() == BODY_INSERT || item.kind() == BODY_DELETE) {
            ok = push_block(w, copy, item, false);
        } else if (item.kind() == BODY_END) {
            if (item.value() == serial)
                break;
            ok = close_block(w, copy, item.value());
        } else if (item.kind() == BODY_BAD) {
            ok = false;
        } else {
            break;
        }
    }
    return ok ? k : -1;
}

// Writes the lines of a text run, read again from the input at pos.
bool write_run(weave_pass &w, const body_item &run, off_t pos)
{
    sccs_input &in = w.ctx.in;
    sccs_line &line = w.ctx.line;
    if (!input_seek(in, pos))
        return false;
    line.pushback = false;
    for (long n = 0; n < run.value(); ++n) {
        if (!read_line(in, line))
            return false;
        rcs_write_quoted(w.ctx.out, line.data, line.len);
    }
    return true;
}

bool text_run(weave_pass &w, const body_item &run, off_t pos)
{
    if (w.stack.blocks.empty())
        return false;
    const weave_block &top = w.stack.blocks.back();
    if (top.in_change == top.mark) {
        // (1, 1): added lines of the script; (0, 0): not in either text.
        return !(top.in_change && !w.head) || write_run(w, run, pos);
    }
    if (w.head)
        return write_run(w, run, pos);
    w.line_no += run.value();
    return true;
}

bool open_block(weave_pass &w, std::size_t at)
{
    if (!push_block(w, w.stack, w.ctx.body.items[at], true))
        return false;
    const weave_block &b = w.stack.blocks.back();
    if (b.serial != w.target || w.head)
        return true;
    long k = count_block(w, at, b.serial);
    if (k < 0)
        return false;
    if (k > 0) {
        if ((b.kind == BLOCK_INSERT) == w.branch)
            rcs_write_add(w.ctx.out, w.line_no, k);
        else
            rcs_write_delete(w.ctx.out, w.line_no + 1, k);
    }
    return true;
}

// The body index of this input, read on first use.
bool ensure_body_index(sccs_context &ctx)
{
    if (ctx.body_indexed && ctx.body_indexed_pos == ctx.body_pos)
        return true;
    ctx.body_indexed = false;
    if (!index_body(ctx.in, ctx.body_pos, ctx.body))
        return false;
    ctx.body_indexed = true;
    ctx.body_indexed_pos = ctx.body_pos;
    return true;
}

} // namespace

bool build_delta_text(sccs_context &ctx, std::size_t d, std::size_t p, bool head)
{
    weave_pass w(ctx);
    w.branch = classify_revision(ctx.hist.deltas[d].rcs_rev) == REV_BRANCH;
    w.head = head;
    assign_roles(w, w.branch || head ? d : p);
    fill_rules(w);
    w.stack.open.assign(w.roles.size(), 0);

    if (!ensure_body_index(ctx))
        return false;
    const std::vector<body_item> &body = ctx.body.items;
    std::size_t run = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const body_item &item = body[i];
        bool ok = false;
        if (item.kind() == BODY_TEXT)
            ok = text_run(w, item, ctx.body.run_pos[run++]);
        else if (item.kind() == BODY_INSERT || item.kind() == BODY_DELETE)
            ok = open_block(w, i);
        else if (item.kind() == BODY_END)
            ok = close_block(w, w.stack, item.value());
        if (!ok)
            return false;
    }
    return w.stack.blocks.empty();
}
