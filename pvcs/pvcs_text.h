// Revision texts of PVCS archives: the pre-scan of every delta that decides
// between translation and full-text mode, and the rebuilding of full texts
// in temporary files for full-text mode.
//
// A delta is a program of operations, each a letter and numbers in the
// length-field form: 's' N1 N2 sets the base position to byte N1 (line
// N2 + 1), 'c' N1 N2 copies N1 bytes (N2 lines) of the base from there,
// 'i' N1 N2 and N1 bytes inserts those bytes (N2 lines), 'e' ends it.
#ifndef PVCS_PVCS_TEXT_H
#define PVCS_PVCS_TEXT_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "pvcs/pvcs_archive.h"
#include "pvcs/pvcs_input.h"

// Bound of every rebuilt text: 64 times the archive's size plus 1 MB.
// Deltas that copy their base text again and again grow texts
// exponentially (a few kilobytes of archive could ask for gigabytes); no
// honest history comes near this bound, and a revision whose text would
// pass it makes the file fail before the text is written.
struct rebuilt_text_bound {
    static constexpr int64_t per_archive_byte = 64;
    static constexpr int64_t slack = int64_t {1} << 20;
    static constexpr int64_t of(int64_t archive_size) { return per_archive_byte * archive_size + slack; }
};

// Reads one delta (the input at its first operation) through its 'e' and
// sets out_of_order when an operation works before the end of the previous
// one, binary when inserted text looks binary, and unaligned_insert when a
// text insertion that ends inside a line is followed by more text or does
// not hold the lines it counts.  The delta must end by body_end.  Returns
// 0, or -1 after reporting.
int scan_delta(pvcs_input &in, pvcs_archive &archive, const std::string &number, int64_t body_end);

// One operation of a delta read from the input: its letter and, for 's',
// 'c' and 'i', its two numbers.  Returns 0, or -1 after reporting (the
// letter's numbers cut short, or the delta running past body_end).
int read_delta_op(pvcs_input &in, const std::string &number, int64_t body_end, int &op, uint32_t &n1,
                  uint32_t &n2);

// Seeks to a revision's stored text and reads its length; the input is left
// at the first byte of the body.  Returns 0, or -1 after reporting.
int seek_revision_text(pvcs_input &in, const pvcs_revision &rev, uint32_t &length);

// Full-text mode: creates the revision's temporary file and writes its full
// text into it, from its stored full text or from its base's file and its
// delta.  When `deltatext` is given, a stored full text is also written
// there with every "@" doubled.  Records the text's size in the revision.
// A text that would pass rebuilt_text_bound is refused.  Returns 0, or -1
// after reporting.
int build_revision_text(pvcs_input &in, const pvcs_revision *base, pvcs_revision &rev, std::FILE *deltatext);

// Deletes the revision's temporary file, if any, and clears its name.
void remove_revision_text(pvcs_revision &rev);

// Reports a delta that reaches past the end of its base's text.
void report_past_base(pvcs_input &in, const pvcs_revision &rev);

#endif
