// Archive writer of the PVCS converter.
#include "pvcs/pvcs_emit.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "common/branchtag.h"
#include "common/diag.h"
#include "format/edits.h"
#include "format/quoting.h"
#include "format/writer.h"
#include "host/file.h"
#include "pvcs/pvcs_diff.h"
#include "pvcs/pvcs_reader.h"
#include "pvcs/pvcs_text.h"

namespace {

using revision_list = std::vector<std::unique_ptr<pvcs_revision>>;

// A byte that no archive word may hold (a control character, DEL, or a
// byte above 0x7E) becomes "_", so that the words stay readable.
char word_char(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x21 || u > 0x7E) ? '_' : c;
}

// The access list with its blank-separated words made readable.
std::string access_words(const std::string &access)
{
    std::string words = access;
    for (char &c : words)
        if (c != ' ')
            c = word_char(c);
    return words;
}

// A name of the symbols or locks list as one identifier: blanks left by
// the cleaning would split it, so trailing ones go and inner ones become
// "_".
std::string one_identifier(const std::string &name)
{
    std::string id = name.substr(0, name.find_last_not_of(' ') + 1);
    for (char &c : id)
        c = word_char(c);
    return id;
}

// The entries with a name and a revision; the others are left out with a
// warning.
std::vector<rcs_named_revision> named_entries(emit_context &ctx, const std::vector<name_entry> &list,
                                              const char *what)
{
    std::vector<rcs_named_revision> entries;
    for (const name_entry &e : list) {
        std::string name = one_identifier(e.name);
        if (!e.revision || name.empty()) {
            diag_warning(0, "%s: %s \"%s\" without %s left out", ctx.in.name.c_str(), what, e.name.c_str(),
                         e.revision ? "name" : "revision");
            continue;
        }
        entries.push_back({std::move(name), *e.revision});
    }
    return entries;
}

// A branch's number as PVCS shows it: every field after the first one
// less than in the archive number ("1.3.2" is PVCS branch 1.2.1).
std::string pvcs_number(const std::string &number)
{
    std::string out;
    for (size_t start = 0;;) {
        size_t dot = std::min(number.find('.', start), number.size());
        unsigned long field = std::strtoul(number.c_str() + start, nullptr, 10);
        out += start == 0 ? std::to_string(field) : "." + std::to_string((field + 65535) % 65536);
        if (dot == number.size())
            return out;
        start = dot + 1;
    }
}

// The symbols of the archive's branches (rcscompat), after the labels and
// in ascending order of branch number, each named after its PVCS branch
// number and never after a label.
void add_branch_symbols(emit_context &ctx, std::vector<rcs_named_revision> &symbols)
{
    branch_names names;
    for (const name_entry &label : ctx.archive.labels)
        names.reserve(one_identifier(label.name));
    // The node index holds every number in ascending order; the first
    // node of a branch has an odd number of fields.
    for (const auto &[fields, branch] : ctx.archive.nodes) {
        if (fields.size() % 2 == 0)
            continue;
        symbols.push_back({names.claim(dotted_name("pvcs", pvcs_number(branch->number))),
                           branch_tag_number(branch->number)});
    }
}

// The admin section: the labels as symbols (with rcscompat the branch
// symbols after them), the locks, the access list,
// the comment leader and the format of binary archives.
void write_admin(emit_context &ctx)
{
    const pvcs_archive &a = ctx.archive;
    rcs_admin admin;
    admin.layout = ctx.in.settings->rcscompat ? kRcsBirrowCompatLayout : kRcsPlainLayout;
    admin.head = a.revisions.front()->number;
    std::string access = access_words(a.access);
    admin.access = access;
    admin.symbols = named_entries(ctx, a.labels, "label");
    if (ctx.in.settings->rcscompat)
        add_branch_symbols(ctx, admin.symbols);
    admin.locks = named_entries(ctx, a.locks, "lock");
    admin.strict = a.strict;
    admin.comment = a.comment;
    admin.binary = a.binary;
    rcs_write_admin(ctx.out, admin);
}

// A text that may be missing, empty when it is.
std::string_view text_of(const std::optional<std::string> &text)
{
    return text ? std::string_view(*text) : std::string_view();
}

// The nodes of a list in order; then, since each node with branches writes
// the rest of its list before its branches, the branches of those nodes
// from the last such node back to the first.  Done as a loop, so that the
// depth of the calls is the nesting of branches, not the length of a list.
void emit_delta_nodes(emit_context &ctx, const revision_list &list)
{
    std::vector<const pvcs_revision *> branching;
    for (size_t i = 0; i < list.size(); ++i) {
        const pvcs_revision &r = *list[i];
        rcs_delta_node node {r.number, text_of(r.date), text_of(r.author), {}, {}};
        for (const auto &branch : r.children)
            node.branches.push_back(branch->children.front()->number);
        if (i + 1 < list.size())
            node.next = list[i + 1]->number;
        rcs_write_delta_node(ctx.out, node);
        if (!r.children.empty())
            branching.push_back(&r);
    }
    for (size_t k = branching.size(); k-- > 0;)
        for (const auto &branch : branching[k]->children)
            emit_delta_nodes(ctx, branch->children);
}

// Translation of one delta: the state of the edit script being written.
struct translation {
    int64_t p = 0, l = 0; // position and line in the base
    int64_t q = 0, m = 0; // end position and end line of the last edit
    int64_t n = 0; // input offset of a pending insertion, 0 for none
};

int flush_edit(emit_context &ctx, translation &t)
{
    const bool binary = ctx.archive.binary;
    pvcs_input &in = ctx.in;
    if (t.q < t.p) {
        if (binary)
            rcs_write_delete(ctx.out, static_cast<long>(t.q + 1), static_cast<long>(t.p - t.q));
        else
            rcs_write_delete(ctx.out, static_cast<long>(t.m + 1), static_cast<long>(t.l - t.m));
        t.q = t.p;
        t.m = t.l;
    }
    if (t.n == 0)
        return 0;
    int64_t back = input_tell(in);
    if (input_seek(in, t.n) != 0) {
        diag_error(1, "%s: positioning at new text", in.name.c_str());
        return -1;
    }
    uint32_t n1, n2;
    if (read_length(in, 'F', n1) != 0 || read_length(in, 'F', n2) != 0)
        return -1;
    rcs_write_add(ctx.out, static_cast<long>(binary ? t.q : t.m), static_cast<long>(binary ? n1 : n2));
    int last = EOF;
    for (uint32_t i = 0; i < n1; ++i) {
        last = std::getc(in.stream);
        if (last == EOF) {
            diag_error(system_text_of(in.stream), "%s: positioning at new text", in.name.c_str());
            return -1;
        }
        rcs_put_quoted(ctx.out, last);
    }
    // Byte-counted data ends with a line feed of its own; a text insertion
    // without one ends the text and is kept exactly.
    if (binary)
        rcs_end_added_bytes(ctx.out, last);
    if (input_seek(in, back) != 0) {
        diag_error(1, "%s: repositioning after new text", in.name.c_str());
        return -1;
    }
    t.n = 0;
    return 0;
}

// A delta that no line script can say exactly (text joined to a last line
// without line feed, line counts that do not fit the bytes): translation
// gives up and the archive is written from rebuilt full texts instead.
constexpr int kNeedsFullTexts = -2;

int translate_delta(emit_context &ctx, const pvcs_revision &base, pvcs_revision &rev, int64_t body_end)
{
    pvcs_input &in = ctx.in;
    const bool binary = ctx.archive.binary;
    translation t;
    int64_t bytes = 0, lines = 0;
    // The new text so far ends inside a line: a line script cannot add to
    // that line, so nothing may follow it.
    bool open = false;
    // Nothing is reported: the archive is written again from full texts.
    auto unfit = [] { return kNeedsFullTexts; };
    for (;;) {
        int op;
        uint32_t n1, n2;
        int64_t after_letter = input_tell(in) + 1;
        if (read_delta_op(in, rev.number, body_end, op, n1, n2) != 0)
            return -1;
        switch (op) {
        case 's':
            if (n1 > base.text_bytes || (!binary && n2 > base.text_lines)) {
                report_past_base(in, rev);
                return -1;
            }
            // A script says the base in order: a position back before the
            // last edit's end (in bytes or, for a text, in lines) cannot be
            // said at all.
            if (n1 < t.q || (!binary && n2 < t.m))
                return unfit();
            t.p = n1;
            t.l = n2;
            break;
        case 'c':
            if (flush_edit(ctx, t) != 0)
                return -1;
            if (t.p + n1 > base.text_bytes || (!binary && t.l + n2 > base.text_lines)) {
                report_past_base(in, rev);
                return -1;
            }
            if (n1 > 0 && !binary && open)
                return unfit();
            t.p += n1;
            t.q = t.p;
            t.l += n2;
            t.m = t.l;
            bytes += n1;
            lines += n2;
            if (n1 > 0)
                open = t.p == base.text_bytes && base.text_open_end;
            break;
        case 'i':
            if (flush_edit(ctx, t) != 0)
                return -1;
            t.n = after_letter;
            t.q = t.p;
            t.m = t.l;
            if (n1 > 0 && !binary && open)
                return unfit();
            // Over the inserted bytes; the last one tells whether a line is left open.
            if (input_tell(in) + n1 > body_end || (n1 > 0 && input_skip(in, n1 - 1) != 0)) {
                diag_error(1, "%s: skipping over new text for rev %s", in.name.c_str(), rev.number.c_str());
                return -1;
            }
            if (n1 > 0) {
                int last = std::getc(in.stream);
                if (last == EOF) {
                    diag_error(system_text_of(in.stream), "%s: skipping over new text for rev %s",
                               in.name.c_str(), rev.number.c_str());
                    return -1;
                }
                open = last != '\n';
            }
            bytes += n1;
            lines += n2;
            break;
        case 'e':
            // The new text ends here: what is left of the base is not part of it.
            // A line-numbered script can only leave out whole lines, so bytes
            // left over must come with lines left over and the other way round.
            if (!binary && (base.text_bytes > t.p) != (base.text_lines > t.l))
                return unfit();
            t.p = base.text_bytes;
            t.l = base.text_lines;
            if (flush_edit(ctx, t) != 0)
                return -1;
            rev.text_bytes = bytes;
            rev.text_lines = lines;
            rev.text_open_end = open;
            return 0;
        default:
            diag_error(0, "%s: unknown edit in rev %s", in.name.c_str(), rev.number.c_str());
            return -1;
        }
    }
}

// A stored full text copied into the deltatext, its size counted.
int copy_full_text(emit_context &ctx, pvcs_revision &rev, uint32_t length)
{
    int64_t line_feeds = 0;
    int c = -1;
    for (uint32_t i = 0; i < length; ++i) {
        c = std::getc(ctx.in.stream);
        if (c == EOF) {
            diag_error(system_text_of(ctx.in.stream), "%s: record type '%c' sought %d bytes; got %d",
                       ctx.in.name.c_str(), 'G', static_cast<int>(length), static_cast<int>(i));
            return -1;
        }
        if (c == '\n')
            ++line_feeds;
        rcs_put_quoted(ctx.out, c);
    }
    rev.text_bytes = length;
    rev.text_lines = line_feeds + (length > 0 && c != '\n' ? 1 : 0);
    rev.text_open_end = length > 0 && c != '\n';
    return 0;
}

int write_text(emit_context &ctx, const pvcs_revision *base, pvcs_revision &rev)
{
    if (ctx.full_text) {
        // A full text with a base is compared like a rebuilt one.
        bool direct = !base && rev.kind == text_kind::kFull;
        if (build_revision_text(ctx.in, base, rev, direct ? ctx.out : nullptr) != 0)
            return -1;
        if (direct)
            return 0;
        if (!base) {
            diag_error(0, "%s: no base text for the delta of rev %s", ctx.in.name.c_str(),
                       rev.number.c_str());
            return -1;
        }
        return diff_step(ctx.in, ctx.archive, *base, rev, ctx.out);
    }
    uint32_t length;
    if (seek_revision_text(ctx.in, rev, length) != 0)
        return -1;
    if (rev.kind == text_kind::kFull)
        return copy_full_text(ctx, rev, length);
    if (!base) {
        diag_error(0, "%s: no base text for the delta of rev %s", ctx.in.name.c_str(), rev.number.c_str());
        return -1;
    }
    return translate_delta(ctx, *base, rev, input_tell(ctx.in) + length);
}

int emit_deltatext(emit_context &ctx, const pvcs_revision *base, pvcs_revision &rev)
{
    diag_note(0, "adding revision %s to %s", rev.number.c_str(), ctx.output_name.c_str());
    rcs_begin_deltatext(ctx.out, rev.number, rev.log);
    if (int status = write_text(ctx, base, rev); status != 0)
        return status;
    rcs_end_deltatext(ctx.out);
    return 0;
}

// False, after reporting, once a write to the new archive has failed (a
// full disk, a file-size limit): the conversion stops there.
bool output_written(emit_context &ctx)
{
    if (!std::ferror(ctx.out))
        return true;
    diag_error(1, "write error on output file %s", ctx.output_name.c_str());
    return false;
}

int emit_deltatexts(emit_context &ctx, pvcs_revision *base, revision_list &list)
{
    pvcs_revision *pred = base;
    for (auto &node : list) {
        pvcs_revision &rev = *node;
        if (int status = emit_deltatext(ctx, pred, rev); status != 0)
            return status;
        if (!output_written(ctx))
            return -1;
        if (pred != base)
            remove_revision_text(*pred);
        for (size_t b = rev.children.size(); b-- > 0;)
            if (int status = emit_deltatexts(ctx, &rev, rev.children[b]->children); status != 0)
                return status;
        pred = &rev;
    }
    if (pred != base)
        remove_revision_text(*pred);
    return 0;
}

int emit_whole_archive(emit_context &ctx)
{
    write_admin(ctx);
    emit_delta_nodes(ctx, ctx.archive.revisions);
    rcs_write_description(ctx.out, ctx.archive.description + '\n');
    if (!output_written(ctx))
        return -1;
    return emit_deltatexts(ctx, nullptr, ctx.archive.revisions);
}

// Empties the output for a second writing.
int restart_output(emit_context &ctx)
{
    if (std::fflush(ctx.out) != 0 || host_ftruncate(fileno(ctx.out), 0) != 0 ||
        std::fseek(ctx.out, 0, SEEK_SET) != 0) {
        diag_error(1, "cannot open output file \"%s\"", ctx.output_name.c_str());
        return -1;
    }
    return 0;
}

} // namespace

int emit_archive(emit_context &ctx)
{
    ctx.full_text = full_text_mode(ctx.archive);
    int status = emit_whole_archive(ctx);
    if (status == kNeedsFullTexts && !ctx.may_fall_back_to_full_texts) {
        diag_error(0, "%s: line counts of a delta do not fit its base", ctx.in.name.c_str());
        return -1;
    }
    if (status == kNeedsFullTexts) {
        diag_note(0, "%s: deltas that line scripts cannot express, comparing full texts",
                  ctx.in.name.c_str());
        if (restart_output(ctx) != 0)
            return -1;
        ctx.full_text = true;
        status = emit_whole_archive(ctx);
    }
    return status == 0 ? 0 : -1;
}
