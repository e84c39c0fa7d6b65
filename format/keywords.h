// The words of the archive text: the keyword table that the writers write
// and the reader reads, the values they share, and the word limit.
#ifndef FORMAT_KEYWORDS_H
#define FORMAT_KEYWORDS_H

#include <cstddef>
#include <string_view>

enum class rcs_keyword {
    head,
    branch,
    access,
    symbols,
    locks,
    strict,
    comment,
    expand,
    format,
    date,
    author,
    state,
    branches,
    next,
    ext,
    desc,
    log,
    text,
};

inline constexpr std::string_view kRcsKeywordNames[] = {
    "head", "branch", "access", "symbols",  "locks", "strict", "comment", "expand", "format",
    "date", "author", "state",  "branches", "next",  "ext",    "desc",    "log",    "text",
};
static_assert(std::size(kRcsKeywordNames) == static_cast<std::size_t>(rcs_keyword::text) + 1);

constexpr std::string_view rcs_keyword_name(rcs_keyword keyword)
{
    return kRcsKeywordNames[static_cast<std::size_t>(keyword)];
}

// The values of the format entry, of the expand entry (keywords never
// expanded: a text kept as it is, or bytes kept byte for byte), and the
// state of every delta written.
inline constexpr std::string_view kRcsFormatBinary = "binary";
inline constexpr std::string_view kRcsFormatText = "text";
inline constexpr std::string_view kRcsExpandOld = "o";
inline constexpr std::string_view kRcsExpandBinary = "b";
inline constexpr std::string_view kRcsStateExp = "Exp";

// Longest word of the archive text.
inline constexpr std::size_t kRcsMaxWord = 2048;

// A byte that a word of the archive text (an author, an access-list name)
// may hold: printable, no blank, none of , : ; @.
inline constexpr bool rcs_is_word_char(char c)
{
    return c >= 0x21 && c <= 0x7e && c != ',' && c != ':' && c != ';' && c != '@';
}

#endif
