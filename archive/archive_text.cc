// Parser of the archive text, by its grammar: the admin section with its
// entries in fixed order, the delta nodes, the optional archive extension,
// the description, then the deltatexts.  Each "must" helper reports a
// fault through syntax_fault; each "maybe" helper only looks.
#include "archive/archive_text.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_text_scan.h"
#include "format/keywords.h"

namespace {

// A missing or unexpected element: the end of the text where an element is
// required, or a word that the end of the text may have cut short, gives
// 218, anything else 31.
int syntax_fault(archive_scanner &s)
{
    if (s.status != 0)
        return s.status;
    const archive_token &t = scan_peek(s);
    bool cut = t.kind == archive_token_kind::kEnd || (t.kind == archive_token_kind::kWord && t.at_end);
    return scan_fault(s, cut ? kVcUnexpectedEof : kVcParseError);
}

// A fault at the revision number just taken; a number that ran to the end
// of the text may be a cut one, so the fault is the end of the text.
int number_fault(archive_scanner &s, int status)
{
    return scan_fault(s, s.token.at_end ? kVcUnexpectedEof : status);
}

bool next_is(archive_scanner &s, archive_token_kind kind)
{
    return scan_peek(s).kind == kind;
}

bool next_is_word(archive_scanner &s, std::string_view word)
{
    const archive_token &t = scan_peek(s);
    return t.kind == archive_token_kind::kWord && t.text == word;
}

bool next_is_number(archive_scanner &s)
{
    const archive_token &t = scan_peek(s);
    return t.kind == archive_token_kind::kWord && scan_is_number(t.text);
}

bool next_is_keyword(archive_scanner &s, rcs_keyword keyword)
{
    return next_is_word(s, rcs_keyword_name(keyword));
}

bool maybe_word(archive_scanner &s, std::string_view word)
{
    if (!next_is_word(s, word))
        return false;
    scan_take(s);
    return true;
}

bool maybe_keyword(archive_scanner &s, rcs_keyword keyword)
{
    return maybe_word(s, rcs_keyword_name(keyword));
}

int must_keyword(archive_scanner &s, rcs_keyword keyword)
{
    return maybe_keyword(s, keyword) ? 0 : syntax_fault(s);
}

int must_take(archive_scanner &s, archive_token_kind kind, std::string *text)
{
    if (!next_is(s, kind))
        return syntax_fault(s);
    if (text)
        *text = std::move(s.token.text);
    scan_take(s);
    return 0;
}

int must_semicolon(archive_scanner &s)
{
    return must_take(s, archive_token_kind::kSemicolon, nullptr);
}

int must_number(archive_scanner &s, std::string &out)
{
    return next_is_number(s) ? must_take(s, archive_token_kind::kWord, &out) : syntax_fault(s);
}

int must_word(archive_scanner &s, std::string &out)
{
    return must_take(s, archive_token_kind::kWord, &out);
}

int must_string(archive_scanner &s, std::string &out)
{
    return must_take(s, archive_token_kind::kString, &out);
}

// keyword value? ";" where the value is a number.
int entry_optional_number(archive_scanner &s, rcs_keyword keyword, std::string &out)
{
    if (int st = must_keyword(s, keyword))
        return st;
    if (next_is_number(s))
        must_take(s, archive_token_kind::kWord, &out);
    return must_semicolon(s);
}

// keyword (identifier ":" number)* ";"
int entry_pairs(archive_scanner &s, rcs_keyword keyword, std::vector<archive_named_revision> &out)
{
    if (int st = must_keyword(s, keyword))
        return st;
    while (next_is(s, archive_token_kind::kWord)) {
        archive_named_revision pair;
        must_word(s, pair.name);
        if (int st = must_take(s, archive_token_kind::kColon, nullptr))
            return st;
        if (int st = must_number(s, pair.revision))
            return st;
        out.push_back(std::move(pair));
    }
    return must_semicolon(s);
}

int entry_access(archive_scanner &s, std::vector<std::string> &out)
{
    if (int st = must_keyword(s, rcs_keyword::access))
        return st;
    while (next_is(s, archive_token_kind::kWord)) {
        out.emplace_back();
        must_word(s, out.back());
    }
    return must_semicolon(s);
}

// "format" ("binary" | "text")? ";"
int entry_format(archive_scanner &s, archive_header &header)
{
    header.has_format = true;
    if (maybe_word(s, kRcsFormatBinary)) {
        header.binary = true;
    } else {
        maybe_word(s, kRcsFormatText);
    }
    return must_semicolon(s);
}

int delta_node(archive_scanner &s, archive_header &header)
{
    archive_delta delta;
    if (int st = must_number(s, delta.revision))
        return st;
    if (header.delta_index.count(delta.revision))
        return number_fault(s, kVcHeaderCorrupted);
    if (!header.named.count(delta.revision))
        return number_fault(s, kVcRevisionCorrupted);
    int st = must_keyword(s, rcs_keyword::date);
    if (!st)
        st = must_number(s, delta.date);
    if (!st)
        st = must_semicolon(s);
    if (!st)
        st = must_keyword(s, rcs_keyword::author);
    if (!st)
        st = must_word(s, delta.author);
    if (!st)
        st = must_semicolon(s);
    if (!st)
        st = must_keyword(s, rcs_keyword::state);
    if (!st && next_is(s, archive_token_kind::kWord))
        st = must_word(s, delta.state);
    if (!st)
        st = must_semicolon(s);
    if (!st)
        st = must_keyword(s, rcs_keyword::branches);
    while (!st && next_is_number(s)) {
        delta.branches.emplace_back();
        st = must_number(s, delta.branches.back());
    }
    if (!st)
        st = must_semicolon(s);
    if (!st)
        st = entry_optional_number(s, rcs_keyword::next, delta.next);
    if (st)
        return st;
    for (const std::string &branch : delta.branches)
        header.named.insert(branch);
    if (!delta.next.empty())
        header.named.insert(delta.next);
    header.delta_index[delta.revision] = header.deltas.size();
    header.deltas.push_back(std::move(delta));
    return 0;
}

int deltatext(archive_scanner &s, archive_header &header, archive_delta_text &text)
{
    if (int st = must_number(s, text.revision))
        return st;
    auto found = header.delta_index.find(text.revision);
    if (found == header.delta_index.end() || header.deltas[found->second].has_text) {
        return number_fault(s, kVcDeltaRecordCorrupted);
    }
    header.deltas[found->second].has_text = true;
    if (maybe_keyword(s, rcs_keyword::ext)) {
        text.has_ext = true;
        if (int st = must_string(s, text.ext))
            return st;
    }
    if (int st = must_keyword(s, rcs_keyword::log))
        return st;
    if (int st = must_string(s, text.log))
        return st;
    // "crypt" in place of "text" is the old enciphered form: not read.
    if (int st = must_keyword(s, rcs_keyword::text))
        return st;
    return must_string(s, text.text);
}

// The admin section ends only where a delta node, the archive extension or
// the description begins.  Its entries are optional from "strict" on, so
// without this look at the next element a text cut after any complete
// entry, or inside the word of a later one, would read as a whole admin
// section.
int must_end_admin(archive_scanner &s)
{
    if (next_is_number(s) || next_is_keyword(s, rcs_keyword::ext) || next_is_keyword(s, rcs_keyword::desc))
        return 0;
    return syntax_fault(s);
}

} // namespace

int archive_read_admin(archive_scanner &s, archive_header &header)
{
    int st = entry_optional_number(s, rcs_keyword::head, header.head);
    if (!st && next_is_keyword(s, rcs_keyword::branch)) {
        header.has_branch = true;
        st = entry_optional_number(s, rcs_keyword::branch, header.branch);
    }
    if (!st)
        st = entry_access(s, header.access);
    if (!st)
        st = entry_pairs(s, rcs_keyword::symbols, header.symbols);
    if (!st)
        st = entry_pairs(s, rcs_keyword::locks, header.locks);
    if (!st && maybe_keyword(s, rcs_keyword::strict)) {
        header.strict = true;
        st = must_semicolon(s);
    }
    if (!st && maybe_keyword(s, rcs_keyword::comment)) {
        header.has_comment = true;
        st = must_string(s, header.comment);
        if (!st)
            st = must_semicolon(s);
    }
    if (!st && maybe_keyword(s, rcs_keyword::expand)) {
        header.has_expand = true;
        st = must_string(s, header.expand);
        if (!st)
            st = must_semicolon(s);
    }
    if (!st && maybe_keyword(s, rcs_keyword::format))
        st = entry_format(s, header);
    if (!st)
        st = must_end_admin(s);
    if (!st && !header.head.empty())
        header.named.insert(header.head);
    return st;
}

int archive_read_tree(archive_scanner &s, archive_header &header)
{
    while (next_is_number(s)) {
        if (int st = delta_node(s, header))
            return st;
    }
    if (maybe_keyword(s, rcs_keyword::ext)) {
        header.has_ext = true;
        if (int st = must_string(s, header.ext))
            return st;
    }
    if (int st = must_keyword(s, rcs_keyword::desc))
        return st;
    return must_string(s, header.desc);
}

int archive_read_header(archive_scanner &scanner, archive_header &header)
{
    int st = archive_read_admin(scanner, header);
    return st ? st : archive_read_tree(scanner, header);
}

int archive_read_deltatexts(archive_scanner &s, archive_header &header, archive_delta_text_fn fn,
                            void *context)
{
    s.keep_strings = fn != nullptr;
    while (!next_is(s, archive_token_kind::kEnd)) {
        if (s.status != 0)
            return s.status;
        archive_delta_text text;
        if (int st = deltatext(s, header, text))
            return st;
        if (fn) {
            if (int st = fn(context, text))
                return st;
        }
    }
    for (const archive_delta &delta : header.deltas) {
        if (!delta.has_text)
            return scan_fault(s, kVcDeltaRecordCorrupted);
    }
    return 0;
}

int archive_find_delta(const archive_header &header, const std::string &revision)
{
    auto found = header.delta_index.find(revision);
    return found == header.delta_index.end() ? -1 : static_cast<int>(found->second);
}

namespace {

long memory_read(void *context, unsigned char *buffer, std::size_t size)
{
    auto *memory = static_cast<archive_memory *>(context);
    std::size_t n = std::min(size, memory->size - memory->pos);
    if (n > 0)
        std::memcpy(buffer, memory->data + memory->pos, n);
    memory->pos += n;
    return static_cast<long>(n);
}

} // namespace

archive_source archive_memory_source(archive_memory &memory)
{
    archive_source source;
    source.read = memory_read;
    source.context = &memory;
    return source;
}
