/*
 * Writes the parts of an archive text to a stdio stream. The public functions are built from small
 * helpers that ignore the result of each single write; the stream's error indicator remembers a
 * failure, and every public function turns it into its return value at the end. Nothing is kept
 * between calls and no order is enforced, so the caller must hand over the parts in archive order
 * and pair each rcs_begin_deltatext with rcs_end_deltatext.
 */
#include "format/writer.h"

#include "format/keywords.h"
#include "format/quoting.h"

namespace {

// The column in which an entry's value begins.
constexpr std::size_t kValueColumn = 9;

// An empty view may have no data at all, which fwrite must not be given.
void put(std::FILE *out, std::string_view text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), out);
}

// An entry's keyword, padded to the value column.
void put_keyword(std::FILE *out, rcs_keyword keyword)
{
    std::string_view name = rcs_keyword_name(keyword);
    put(out, name);
    // The longest keyword, branches, has 8 letters and so still gets one blank; a name of 9 or
    // more would run straight into its value.
    for (std::size_t n = name.size(); n < kValueColumn; ++n)
        std::putc(' ', out);
}

// keyword value ";" and the end of the line.
void put_entry(std::FILE *out, rcs_keyword keyword, std::string_view value)
{
    put_keyword(out, keyword);
    put(out, value);
    put(out, ";\n");
}

// Writes a complete @-string; empty content gives "@@".
void put_string(std::FILE *out, std::string_view content)
{
    std::putc('@', out);
    rcs_write_quoted(out, content.data(), content.size());
    std::putc('@', out);
}

void put_named(std::FILE *out, rcs_keyword keyword, const std::vector<rcs_named_revision> &list)
{
    put_keyword(out, keyword);
    // The separator goes before each element and is empty for the first, so there is no trailing
    // blank and an empty list leaves just the padded keyword and ";".
    const char *sep = "";
    for (const rcs_named_revision &e : list) {
        put(out, sep);
        put(out, e.name);
        std::putc(':', out);
        put(out, e.revision);
        sep = " ";
    }
    std::putc(';', out);
}

// The indicator stays set until it is cleared, so a failure in an earlier call on the same stream
// is reported here too.
int status(std::FILE *out)
{
    return std::ferror(out) ? -1 : 0;
}

} // namespace

int rcs_write_admin(std::FILE *out, const rcs_admin &a)
{
    put_entry(out, rcs_keyword::head, a.head);
    // A default branch is written in every layout; empty_branch decides only whether the entry
    // appears without a value.
    if (!a.branch.empty() || a.layout.empty_branch)
        put_entry(out, rcs_keyword::branch, a.branch);
    put_entry(out, rcs_keyword::access, a.access);
    put_named(out, rcs_keyword::symbols, a.symbols);
    std::putc('\n', out);
    put_named(out, rcs_keyword::locks, a.locks);
    // strict belongs on the same line as the locks, which is why put_named does not end its line.
    if (a.strict) {
        std::putc(' ', out);
        put(out, rcs_keyword_name(rcs_keyword::strict));
        std::putc(';', out);
    }
    std::putc('\n', out);
    put_keyword(out, rcs_keyword::comment);
    put_string(out, a.comment);
    put(out, ";\n");
    // The expand entry is written for text and binary alike, with "o" or "b". Without it only a
    // binary archive gets an entry here, the format one, and a text archive gets neither.
    if (a.layout.expand) {
        put_keyword(out, rcs_keyword::expand);
        put_string(out, a.binary ? kRcsExpandBinary : kRcsExpandOld);
        put(out, ";\n");
    } else if (a.binary) {
        put_entry(out, rcs_keyword::format, kRcsFormatBinary);
    }
    std::putc('\n', out);
    return status(out);
}

int rcs_write_delta_node(std::FILE *out, const rcs_delta_node &node)
{
    std::putc('\n', out);
    put(out, node.revision);
    std::putc('\n', out);
    put_keyword(out, rcs_keyword::date);
    put(out, node.date);
    put(out, ";  ");
    put(out, rcs_keyword_name(rcs_keyword::author));
    std::putc(' ', out);
    put(out, node.author);
    put(out, ";  ");
    put(out, rcs_keyword_name(rcs_keyword::state));
    std::putc(' ', out);
    put(out, kRcsStateExp);
    put(out, ";\n");
    put_keyword(out, rcs_keyword::branches);
    const char *sep = "";
    for (std::string_view b : node.branches) {
        put(out, sep);
        put(out, b);
        sep = " ";
    }
    put(out, ";\n");
    put_entry(out, rcs_keyword::next, node.next);
    return status(out);
}

int rcs_write_description(std::FILE *out, std::string_view text)
{
    put(out, "\n\n");
    put(out, rcs_keyword_name(rcs_keyword::desc));
    std::putc('\n', out);
    put_string(out, text);
    std::putc('\n', out);
    return status(out);
}

int rcs_begin_deltatext(std::FILE *out, std::string_view revision, std::string_view log)
{
    put(out, "\n\n");
    put(out, revision);
    std::putc('\n', out);
    put(out, rcs_keyword_name(rcs_keyword::log));
    std::putc('\n', out);
    put_string(out, log);
    std::putc('\n', out);
    put(out, rcs_keyword_name(rcs_keyword::text));
    put(out, "\n@");
    return status(out);
}

int rcs_end_deltatext(std::FILE *out)
{
    put(out, "@\n");
    return status(out);
}
