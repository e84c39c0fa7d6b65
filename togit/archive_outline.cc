#include "togit/archive_outline.h"

#include "format/keywords.h"

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_special(char c)
{
    return c == ';' || c == ':' || c == '@';
}

// A number of the format: digits and dots, at least one digit.
bool is_number(const std::string &word)
{
    bool digit = false;
    for (char c : word) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.')
            return false;
    }
    return digit;
}

// The tokens of the format: words, the single characters ; and :, and
// strings in @ (their text not kept: nothing read here lives in one).
struct scanner {
    const std::string &text;
    std::size_t at = 0;
    std::size_t token_at = 0;

    // The next token; "@" for a string, "" at the end.  false for a string
    // that never ends.
    bool next(std::string &token)
    {
        while (at < text.size() && is_space(text[at]))
            ++at;
        token_at = at;
        token.clear();
        if (at == text.size())
            return true;
        char c = text[at];
        if (c == '@') {
            for (++at; at < text.size(); ++at)
                if (text[at] == '@') {
                    if (at + 1 < text.size() && text[at + 1] == '@')
                        ++at;
                    else
                        break;
                }
            if (at >= text.size())
                return false;
            ++at;
            token = "@";
            return true;
        }
        if (is_special(c)) {
            token.assign(1, c);
            ++at;
            return true;
        }
        while (at < text.size() && !is_space(text[at]) && !is_special(text[at]))
            token += text[at++];
        return true;
    }
};

bool fail(std::string &err, const char *why)
{
    err = why;
    return false;
}

// The pairs of a symbols phrase, up to its ';'.
bool read_symbols(scanner &s, archive_outline &outline, std::string &err)
{
    for (std::string name, colon, number;;) {
        if (!s.next(name) || name.empty() || name == "@")
            return fail(err, "symbols without an end");
        if (name == ";")
            return true;
        if (!s.next(colon) || colon != ":" || !s.next(number) || !is_number(number))
            return fail(err, "a symbol without a number");
        outline.symbols.emplace_back(name, number);
    }
}

} // namespace

bool read_outline(const std::string &text, archive_outline &outline, std::string &err)
{
    outline = archive_outline();
    scanner s {text};
    std::string token, previous = ";";
    if (!s.next(token) || token != rcs_keyword_name(rcs_keyword::head))
        return fail(err, "no head");
    // A phrase begins after a ';' and, in the delta nodes, after the
    // revision number that opens one.
    bool phrase_start = true;
    for (;;) {
        if (token.empty())
            return fail(err, "no desc");
        if (phrase_start && token == rcs_keyword_name(rcs_keyword::desc))
            return true;
        if (phrase_start && token == rcs_keyword_name(rcs_keyword::head)) {
            if (!s.next(token))
                return fail(err, "unended string");
            if (is_number(token))
                outline.head = token;
            else if (token != ";")
                return fail(err, "a head that is no number");
            phrase_start = token == ";";
            previous = token;
            if (!s.next(token))
                return fail(err, "unended string");
            continue;
        }
        if (phrase_start && token == rcs_keyword_name(rcs_keyword::symbols)) {
            if (!read_symbols(s, outline, err))
                return false;
            previous = ";";
            if (!s.next(token))
                return fail(err, "unended string");
            continue;
        }
        if (token == rcs_keyword_name(rcs_keyword::date) && is_number(previous) && phrase_start) {
            outline_revision rev;
            rev.number = previous;
            if (!s.next(token) || !is_number(token))
                return fail(err, "a date that is no number");
            rev.date = token;
            rev.date_at = s.token_at;
            outline.revisions.push_back(rev);
            previous = token;
            phrase_start = false;
            if (!s.next(token))
                return fail(err, "unended string");
            continue;
        }
        // The author phrase of the node just opened.
        if (phrase_start && token == rcs_keyword_name(rcs_keyword::author) && !outline.revisions.empty() &&
            outline.revisions.back().author.empty()) {
            if (!s.next(token) || token.empty() || token == ";" || token == "@")
                return fail(err, "an author that is no word");
            outline.revisions.back().author = token;
            previous = token;
            phrase_start = false;
            if (!s.next(token))
                return fail(err, "unended string");
            continue;
        }
        // A revision number that opens a delta node starts its first phrase.
        bool opens_node = phrase_start && is_number(token) && previous == ";";
        phrase_start = token == ";" || opens_node;
        previous = token;
        if (!s.next(token))
            return fail(err, "unended string");
    }
}
