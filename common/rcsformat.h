// The archive text format shared by every writer: words, @-string
// quoting, the edit-script commands and the archive date forms.  The
// marker line of encrypted archives is in codec/magic.h.
#ifndef COMMON_RCSFORMAT_H
#define COMMON_RCSFORMAT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Longest word of the archive text.
inline constexpr std::size_t rcs_max_word = 2048;

// A byte that a word of the archive text (an author, an access-list name)
// may hold: printable, no blank, none of , : ; @.
inline constexpr bool rcs_is_word_char(char c)
{
    return c >= 0x21 && c <= 0x7e && c != ',' && c != ':' && c != ';' && c != '@';
}

// Edit-script commands: add k lines (or bytes) after line n; delete k
// lines (or bytes) starting with line n.
inline constexpr const char rcs_add_format[] = "a%ld %ld\n";
inline constexpr const char rcs_delete_format[] = "d%ld %ld\n";

// Write one command; return 0, or -1 when the stream has its error set.
int rcs_write_add(std::FILE *out, long n, long k);
int rcs_write_delete(std::FILE *out, long n, long k);

// Ends the data of a byte-counted add command: a line feed of its own
// unless its last byte was a line feed or it had none (last is EOF).
void rcs_end_added_bytes(std::FILE *out, int last);

// The format entry of a binary-format archive, on its own line.
int rcs_write_binary_format(std::FILE *out);

// The content of an @-string, every '@' twice (the caller writes the
// enclosing '@'s).  Returns 0, or -1 when the stream has its error
// indicator set.
int rcs_write_quoted(std::FILE *out, const char *data, std::size_t len);
// One content byte, '@' written twice; returns EOF on a write failure.
int rcs_put_quoted(std::FILE *out, int c);

// Archive dates: year, month, day, hour, minute and second joined by dots,
// every field two digits except a four-digit year.
struct rcs_date {
    int year; // 0..99 is written with two digits, a larger year with four
    int month, day, hour, minute, second;
};

// Longest date text, NUL included ("yyyy.mm.dd.hh.mm.ss").
inline constexpr std::size_t rcs_date_size = 20;

// The date text.  Fields outside their range are written as they are
// (wider when they need it), so nothing is cut off silently.
std::string rcs_format_date(const rcs_date &date);

// The year a writer stores under the century setting: with century on a
// two-digit year gets 19 in front; with it off a four-digit year of the
// 1900s loses its first two digits and every other year stays as it is,
// years from 2000 on keeping their four digits.
int rcs_century_year(int year, bool century);

#endif
