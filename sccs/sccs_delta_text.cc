// Deltatexts from the state of the weave's runs.
//
// The state holds the text of one revision: which deltas are applied, for
// every run how many applied delete blocks newer than its inserter lie
// around it, whether it is visible, and the visible lines before every run
// (a Fenwick tree).  Moving to another revision changes only the runs of
// the deltas whose state differs, and the revisions are written in an
// order where neighbours differ by few deltas, so the cost of a deltatext
// follows the size of its change, not the size of the history.
#include "sccs/sccs_delta_text.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>

#include "format/edits.h"
#include "format/quoting.h"
#include "sccs/sccs_applied.h"
#include "sccs/sccs_body_index.h"
#include "sccs/sccs_encoded.h"
#include "sccs/sccs_weave.h"

struct weave_state {
    off_t pos = 0; // the body position the index was read from
    bool damaged = false; // the body cannot give texts: every deltatext fails
    body_index body; // the body's control lines and text runs
    std::vector<std::uint32_t> run_lines; // lines of every run of an encoded history
    delta_graph graph;
    sccs_weave weave;
    std::vector<char> applied; // by serial
    std::vector<std::uint16_t> hidden; // by run: applied delete blocks newer than its inserter
    std::vector<char> visible; // by run
    std::vector<std::int64_t> counts; // Fenwick tree of visible lines over runs
    unsigned current = 0; // the serial whose text the state holds (0: none)

    // Working space of one move.
    std::vector<char> marked; // by run
    std::vector<std::uint32_t> touched, changed;
    std::vector<unsigned> changes;
};

void weave_state_deleter::operator()(weave_state *s) const
{
    delete s;
}

namespace {

// Visible lines of the runs before run r.
std::int64_t lines_before(const weave_state &st, std::size_t r)
{
    std::int64_t sum = 0;
    for (std::size_t i = r; i > 0; i &= i - 1)
        sum += st.counts[i - 1];
    return sum;
}

void add_lines(weave_state &st, std::size_t r, std::int64_t n)
{
    for (std::size_t i = r + 1; i <= st.counts.size(); i += i & (~i + 1))
        st.counts[i - 1] += n;
}

bool sees(const weave_state &st, std::size_t r)
{
    return st.applied[st.weave.inserter[r]] && st.hidden[r] == 0;
}

void mark(weave_state &st, std::uint32_t r)
{
    if (!st.marked[r]) {
        st.marked[r] = 1;
        st.touched.push_back(r);
    }
}

// For weaves of deep delete blocks: every run touched, its hidden count
// worked out again in a pass over the body (one for hidden, 0 for not).
void count_hidden_in_pass(const body_index &body, weave_state &st)
{
    std::set<unsigned> deletes; // open delete blocks of applied deltas
    std::vector<char> open_delete(st.applied.size(), 0);
    std::uint32_t run = 0;
    for (const body_item &item : body.items) {
        unsigned s = item.value();
        if (item.kind() == BODY_TEXT) {
            bool hidden = !deletes.empty() && *deletes.rbegin() > st.weave.inserter[run];
            st.hidden[run] = hidden ? 1 : 0;
            mark(st, run++);
        } else if (item.kind() == BODY_DELETE && s < open_delete.size() && st.applied[s]) {
            open_delete[s] = 1;
            deletes.insert(s);
        } else if (item.kind() == BODY_END && s < open_delete.size() && open_delete[s]) {
            open_delete[s] = 0;
            deletes.erase(s);
        }
    }
}

// The state of the text of target, worked out from nothing.
void reset_state(const body_index &body, weave_state &st, unsigned target)
{
    const sccs_weave &w = st.weave;
    std::size_t runs = w.lines.size();
    applied_set(st.graph, target, st.applied);
    st.applied[0] = 0;
    st.hidden.assign(runs, 0);
    st.marked.assign(runs, 0);
    if (w.deep_deletes) {
        st.touched.clear();
        count_hidden_in_pass(body, st);
        for (std::uint32_t r : st.touched)
            st.marked[r] = 0;
    }
    for (unsigned s = 1; s < st.applied.size(); ++s)
        if (st.applied[s])
            for (const std::uint32_t *r = w.deleted.begin(s); r != w.deleted.end(s); ++r)
                ++st.hidden[*r];
    st.visible.assign(runs, 0);
    st.counts.assign(runs, 0);
    for (std::size_t r = 0; r < runs; ++r) {
        st.visible[r] = sees(st, r);
        st.counts[r] += st.visible[r] ? w.lines[r] : 0;
        std::size_t up = r + ((r + 1) & (~(r + 1) + 1));
        if (up < runs)
            st.counts[up] += st.counts[r];
    }
    st.current = target;
}

// Applies the changed deltas and lists, in run order, the runs whose
// visibility changes; st.visible still holds the old state.
void find_changed_runs(const body_index &body, weave_state &st, unsigned target)
{
    const sccs_weave &w = st.weave;
    applied_changes(st.graph, st.current, target, st.applied, st.changes);
    st.touched.clear();
    for (unsigned s : st.changes) {
        st.applied[s] = !st.applied[s];
        if (w.deep_deletes)
            continue;
        int step = st.applied[s] ? 1 : -1;
        for (const std::uint32_t *r = w.deleted.begin(s); r != w.deleted.end(s); ++r) {
            st.hidden[*r] = static_cast<std::uint16_t>(st.hidden[*r] + step);
            mark(st, *r);
        }
        for (const std::uint32_t *r = w.inserted.begin(s); r != w.inserted.end(s); ++r)
            mark(st, *r);
    }
    if (w.deep_deletes)
        count_hidden_in_pass(body, st);
    std::sort(st.touched.begin(), st.touched.end());
    st.changed.clear();
    for (std::uint32_t r : st.touched) {
        st.marked[r] = 0;
        if (sees(st, r) == static_cast<bool>(st.visible[r]))
            continue;
        // A run of no bytes (an encoded line of none) changes no text.
        if (w.lines[r] == 0)
            st.visible[r] = !st.visible[r];
        else
            st.changed.push_back(r);
    }
    st.current = target;
}

void commit_changed_runs(weave_state &st)
{
    for (std::uint32_t r : st.changed) {
        st.visible[r] = !st.visible[r];
        add_lines(st, r, st.visible[r] ? st.weave.lines[r] : -std::int64_t(st.weave.lines[r]));
    }
}

// Reads the lines of a text run again from the input and hands each to put.
template <typename Put> bool read_run(sccs_context &ctx, std::size_t r, std::uint32_t lines, Put put)
{
    sccs_input &in = ctx.in;
    sccs_line &line = ctx.line;
    if (!line_seek(in, ctx.weave->body.run_pos[r]))
        return false;
    line.pushback = false;
    for (std::uint32_t n = 0; n < lines; ++n) {
        if (!read_line(in, line))
            return false;
        put(line);
    }
    return true;
}

// The run's bytes as the text holds them: decoded in an encoded history.
bool run_text(sccs_context &ctx, std::size_t r, std::string &out)
{
    return read_run(ctx, r, ctx.weave->run_lines[r],
                    [&](const sccs_line &line) { decode_line(line.data, line.len, out); });
}

// Writes the content of a text run; last becomes its last byte.
bool write_run(sccs_context &ctx, std::size_t r, int &last)
{
    if (ctx.encoded) {
        std::string bytes;
        if (!run_text(ctx, r, bytes))
            return false;
        rcs_write_quoted(ctx.out, bytes.data(), bytes.size());
        if (!bytes.empty())
            last = static_cast<unsigned char>(bytes.back());
        return true;
    }
    return read_run(ctx, r, ctx.weave->weave.lines[r], [&](const sccs_line &line) {
        rcs_write_quoted(ctx.out, line.data, line.len);
        last = static_cast<unsigned char>(line.data[line.len - 1]);
    });
}

// The edit script from the state's text to the new one: one command for
// every stretch of changed runs of one kind with no common line between.
bool write_script(sccs_context &ctx)
{
    weave_state &st = *ctx.weave;
    const std::vector<std::uint32_t> &changed = st.changed;
    for (std::size_t i = 0; i < changed.size();) {
        bool add = !st.visible[changed[i]];
        std::int64_t count = st.weave.lines[changed[i]];
        std::size_t j = i + 1;
        while (j < changed.size() && !st.visible[changed[j]] == add &&
               lines_before(st, changed[j]) == lines_before(st, changed[j - 1] + 1)) {
            count += st.weave.lines[changed[j]];
            ++j;
        }
        std::int64_t before = lines_before(st, changed[i]);
        if (add) {
            rcs_write_add(ctx.out, before, count);
            int last = EOF;
            for (std::size_t k = i; k < j; ++k)
                if (!write_run(ctx, changed[k], last))
                    return false;
            // Byte-counted data ends with a line feed of its own.
            if (ctx.encoded)
                rcs_end_added_bytes(ctx.out, last);
        } else {
            rcs_write_delete(ctx.out, before + 1, count);
        }
        i = j;
    }
    return true;
}

bool write_full_text(sccs_context &ctx)
{
    const weave_state &st = *ctx.weave;
    int last = '\n';
    for (std::size_t r = 0; r < st.visible.size(); ++r)
        if (st.visible[r] && !write_run(ctx, r, last))
            return false;
    return true;
}

// The bytes of the state's text.
bool state_text(sccs_context &ctx, std::string &text)
{
    const weave_state &st = *ctx.weave;
    text.clear();
    for (std::size_t r = 0; r < st.visible.size(); ++r)
        if (st.visible[r] && !run_text(ctx, r, text))
            return false;
    return true;
}

// The lines of a text, each with its line feed (the last may lack one).
std::vector<std::string_view> split_lines(const std::string &text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.emplace_back(text.data() + at, end - at);
        at = end;
    }
    return lines;
}

// The script between two decoded texts counted in lines, for readers of
// the archive that know no byte-counted scripts: the lines between the
// common first and last lines go, and the new ones come.
void write_replacement(sccs_context &ctx, const std::string &base, const std::string &text)
{
    std::vector<std::string_view> a = split_lines(base), b = split_lines(text);
    std::size_t head = 0, tail = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    long gone = static_cast<long>(a.size() - head - tail), come = static_cast<long>(b.size() - head - tail);
    if (gone > 0)
        rcs_write_delete(ctx.out, static_cast<long>(head) + 1, gone);
    if (come > 0) {
        rcs_write_add(ctx.out, static_cast<long>(head) + gone, come);
        const char *from = b[head].data();
        const std::string_view &last = b[head + static_cast<std::size_t>(come) - 1];
        rcs_write_quoted(ctx.out, from, static_cast<std::size_t>(last.data() + last.size() - from));
    }
}

// Counts the decoded bytes of every run of an encoded history, in place
// of its lines; false when a run holds more than a count can say.
bool count_decoded_bytes(sccs_context &ctx, sccs_weave &weave)
{
    ctx.weave->run_lines = weave.lines;
    for (std::size_t r = 0; r < weave.lines.size(); ++r) {
        std::uint64_t bytes = 0;
        if (!read_run(ctx, r, ctx.weave->run_lines[r],
                      [&](const sccs_line &line) { bytes += decoded_size(line.data, line.len); }))
            return false;
        if (bytes > UINT32_MAX)
            return false;
        weave.lines[r] = static_cast<std::uint32_t>(bytes);
    }
    return true;
}

// The body index and the weave of this input, worked out on first use.
bool ensure_weave(sccs_context &ctx)
{
    if (ctx.weave && ctx.weave->pos == ctx.body_pos)
        return !ctx.weave->damaged;
    ctx.weave.reset(new weave_state);
    weave_state &st = *ctx.weave;
    st.pos = ctx.body_pos;
    if (!index_body(ctx.in, ctx.body_pos, st.body)) {
        ctx.weave.reset(); // read again by the next deltatext, as before
        return false;
    }
    st.graph = make_delta_graph(ctx.hist);
    st.damaged = !build_weave(st.body, st.graph.known, st.weave) ||
        (ctx.encoded && !count_decoded_bytes(ctx, st.weave));
    return !st.damaged;
}

} // namespace

bool build_delta_text(sccs_context &ctx, std::size_t d, std::size_t p, bool head)
{
    if (!ensure_weave(ctx))
        return false;
    weave_state &st = *ctx.weave;
    unsigned target = ctx.hist.deltas[d].serial;
    if (head) {
        reset_state(st.body, st, target);
        return write_full_text(ctx);
    }
    // The script applies to the text of p: the state goes there first.
    unsigned base = ctx.hist.deltas[p].serial;
    if (st.current == 0)
        reset_state(st.body, st, base);
    find_changed_runs(st.body, st, base);
    commit_changed_runs(st);
    if (ctx.encoded && ctx.settings.rcscompat) {
        std::string base, text;
        bool ok = state_text(ctx, base);
        find_changed_runs(st.body, st, target);
        commit_changed_runs(st);
        ok = ok && state_text(ctx, text);
        if (ok)
            write_replacement(ctx, base, text);
        return ok;
    }
    find_changed_runs(st.body, st, target);
    bool ok = write_script(ctx);
    commit_changed_runs(st);
    return ok;
}
