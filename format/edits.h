// The commands of a deltatext's edit script.
#ifndef FORMAT_EDITS_H
#define FORMAT_EDITS_H

#include <cstdio>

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

#endif
