// The commands of a deltatext's edit script.
#ifndef FORMAT_EDITS_H
#define FORMAT_EDITS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// Edit-script commands: add k lines (or bytes) after line n; delete k
// lines (or bytes) starting with line n.
inline constexpr const char kRcsAddFormat[] = "a%ld %ld\n";
inline constexpr const char kRcsDeleteFormat[] = "d%ld %ld\n";

// Write one command; return 0, or -1 when the stream has its error set.
int rcs_write_add(std::FILE *out, long n, long k);
int rcs_write_delete(std::FILE *out, long n, long k);

// Ends the data of a byte-counted add command: a line feed of its own
// unless its last byte was a line feed or it had none (last is EOF).
void rcs_end_added_bytes(std::FILE *out, int last);

// A command as read back: its letter and its two numbers.
struct rcs_edit {
    char op; // 'a' or 'd'
    std::int64_t n, k;
};

// The numbers of a command read back have at most this many digits, so
// that a command line is never longer than kRcsEditLineMax.
inline constexpr std::size_t kRcsEditDigits = 18;
inline constexpr std::size_t kRcsEditLineMax = 1 + kRcsEditDigits + 1 + kRcsEditDigits;

// Reads one command line, without its line feed; false when the line is
// no command (another letter, a number missing, too long or not decimal,
// anything more).
bool rcs_parse_edit(std::string_view line, rcs_edit &edit);

#endif
