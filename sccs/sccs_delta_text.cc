// One pass over the weave per deltatext.
//
// Every open insert or delete block carries two flags.  Outside the target
// revision's own change blocks, in_change is clear and mark tells whether
// the lines belong to the base text of the script.  Inside them, in_change
// is set and mark tells the added side (set) from the removed side
// (clear).  Only the top block's flags decide what happens to a text line.
#include "sccs/sccs_delta_text.h"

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

// What a delta is to the revision being written.
enum delta_role : signed char { ROLE_NONE = -1, ROLE_OTHER, ROLE_APPLIED, ROLE_TARGET };

struct weave_pass {
    explicit weave_pass(sccs_context &c) : ctx(c) {}

    sccs_context &ctx;
    bool branch = false;                     // the class of the revision written
    bool head = false;
    unsigned target = 0;                     // serial of the target revision
    std::vector<signed char> roles;          // by serial
    std::vector<weave_block> stack;
    std::vector<weave_block> ahead_stack;    // the look-ahead's copy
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
// target's own blocks take theirs regardless of what lies below.
void set_flags(const weave_pass &w, weave_block &b, const weave_block *below, bool own_rule)
{
    if (own_rule && b.serial == w.target) {
        b.in_change = true;
        b.mark = (b.kind == BLOCK_INSERT) == w.branch;
        return;
    }
    bool applied = role_of(w, b.serial) == ROLE_APPLIED;
    unsigned char f = w.rules[b.kind][applied][below_state(below)];
    b.in_change = (f & 2) != 0;
    b.mark = (f & 1) != 0;
}

// The serial of an I, D or E line: blanks, then decimal digits.
inline bool serial_of(const sccs_line &line, unsigned &serial)
{
    // The usual form, one blank and the digits before the line feed.
    const unsigned char *text = reinterpret_cast<const unsigned char *>(line.data);
    if (line.len >= 5 && line.len <= 9 && text[2] == ' ' && text[3] != '0' && text[line.len - 1] == '\n') {
        unsigned v = 0;
        const unsigned char *q = text + 3;
        const unsigned char *e = text + line.len - 1;
        while (q < e && *q - unsigned('0') < 10)
            v = v * 10 + (*q++ - unsigned('0'));
        if (q == e && v <= REV_FIELD_MAX) {
            serial = v;
            return true;
        }
    }
    const unsigned char *p = reinterpret_cast<const unsigned char *>(line.data) + 2;
    const unsigned char *end = reinterpret_cast<const unsigned char *>(line.data) + line.len;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    const unsigned char *digits = p;
    while (p < end && *p == '0')
        ++p;
    unsigned value = 0;
    // Six digits at most: more can only be a serial above 16 bits.
    const unsigned char *stop = end - p > 6 ? p + 6 : end;
    for (unsigned d; p < stop && (d = *p - unsigned('0')) < 10; ++p)
        value = value * 10 + d;
    serial = value;
    return p != digits && value <= REV_FIELD_MAX && (p == end || *p - unsigned('0') >= 10);
}

// Pushes the block that an I or D line opens.
bool push_block(const weave_pass &w, std::vector<weave_block> &stack, const sccs_line &line,
                bool own_rule)
{
    weave_block b{line.key() == 'I' ? BLOCK_INSERT : BLOCK_DELETE, 0, false, false};
    if (!serial_of(line, b.serial) || role_of(w, b.serial) == ROLE_NONE)
        return false;
    // A delta's blocks never lie inside each other: such a body is damaged.
    for (const weave_block &open : stack)
        if (open.serial == b.serial)
            return false;
    set_flags(w, b, stack.empty() ? nullptr : &stack.back(), own_rule);
    stack.push_back(b);
    return true;
}

// Ends the block with this serial.  A block closed below the top is taken
// out and the flags of every block above it are computed again, from the
// lowest upwards, the target's own blocks keeping their own rule.
bool close_below(const weave_pass &w, std::vector<weave_block> &stack, unsigned serial)
{
    std::size_t i = stack.size() - 1;
    while (i-- > 0)
        if (stack[i].serial == serial)
            break;
    if (i == static_cast<std::size_t>(-1))
        return false;
    stack.erase(stack.begin() + static_cast<long>(i));
    for (std::size_t j = i; j < stack.size(); ++j)
        set_flags(w, stack[j], j == 0 ? nullptr : &stack[j - 1], true);
    return true;
}

inline bool close_block(const weave_pass &w, std::vector<weave_block> &stack, unsigned serial)
{
    if (stack.empty())
        return false;
    if (stack.back().serial == serial) {
        stack.pop_back();
        return true;
    }
    return close_below(w, stack, serial);
}

// Counts the lines of the block just opened that fall inside the target's
// change, reading ahead on a copy of the stack, then returns the input to
// where it was.  -1 when the body is malformed or cannot be repositioned.
long count_block(weave_pass &w, unsigned serial)
{
    sccs_input &in = w.ctx.in;
    sccs_line &line = w.ctx.ahead;
    std::vector<weave_block> &copy = w.ahead_stack;
    copy = w.stack;
    off_t pos = input_tell(in);
    long k = 0;
    bool ok = true;
    line.pushback = false;
    while (ok && read_line(in, line)) {
        if (!line.is_control()) {
            if (copy.empty())
                ok = false;
            else if (copy.back().in_change)
                ++k;
            continue;
        }
        char key = line.key();
        unsigned s = 0;
        if (key == 'I' || key == 'D')
            ok = push_block(w, copy, line, false);
        else if (key != 'E' || !serial_of(line, s))
            ok = false;
        else if (s == serial)
            break;
        else
            ok = close_block(w, copy, s);
    }
    if (!input_seek(in, pos))
        return -1;
    return ok ? k : -1;
}

bool text_line(weave_pass &w)
{
    if (w.stack.empty())
        return false;
    const weave_block &top = w.stack.back();
    if (top.in_change == top.mark) {
        // (1, 1): an added line of the script; (0, 0): not in either text.
        if (top.in_change && !w.head)
            rcs_write_quoted(w.ctx.out, w.ctx.line.data, w.ctx.line.len);
        return true;
    }
    if (w.head)
        rcs_write_quoted(w.ctx.out, w.ctx.line.data, w.ctx.line.len);
    else
        ++w.line_no;
    return true;
}

bool open_block(weave_pass &w)
{
    if (!push_block(w, w.stack, w.ctx.line, true))
        return false;
    const weave_block &b = w.stack.back();
    if (b.serial != w.target || w.head)
        return true;
    long k = count_block(w, b.serial);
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

} // namespace

bool build_delta_text(sccs_context &ctx, std::size_t d, std::size_t p, bool head)
{
    weave_pass w(ctx);
    w.branch = classify_revision(ctx.hist.deltas[d].rcs_rev) == REV_BRANCH;
    w.head = head;
    assign_roles(w, w.branch || head ? d : p);
    fill_rules(w);

    sccs_input &in = ctx.in;
    if (!input_seek(in, ctx.body_pos))
        return false;
    ctx.line.pushback = false;
    while (read_line(in, ctx.line)) {
        bool ok = true;
        if (!ctx.line.is_control()) {
            ok = text_line(w);
        } else {
            char key = ctx.line.key();
            unsigned s = 0;
            if (key == 'I' || key == 'D')
                ok = open_block(w);
            else if (key == 'E')
                ok = serial_of(ctx.line, s) && close_block(w, w.stack, s);
            else
                ok = false;
        }
        if (!ok)
            return false;
    }
    return !in.failed && w.stack.empty();
}
