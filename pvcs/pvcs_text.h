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
    static constexpr int64_t kPerArchiveByte = 64;
    static constexpr int64_t kSlack = int64_t {1} << 20;
    static constexpr int64_t of(int64_t archive_size) { return kPerArchiveByte * archive_size + kSlack; }
};

// Bound of all texts rebuilt from one archive together, by default 1024
// times the archive's size plus 16 MB; the pvcstextlimit setting gives
// another.  Without it, every revision of a few dozen bytes could rebuild
// a text at the bound above, and the texts written (and compared) would
// grow with the square of the archive's size.
//
// An honest history of N revisions with texts of at most T bytes rebuilds
// at most N * T bytes.  Its archive holds the largest text (in full or as
// inserted text) and, for every revision, its records and its delta: some
// 40 bytes at the very least (version, date, author and log records, and
// a delta that copies, inserts a line and ends).  So N * T is at most N
// times, and at most T / 40 times, the archive's size: the default lets
// through every history of up to 1024 revisions, and every history of
// texts up to 40 KB however many revisions it has.  Only long histories of
// large texts (more than a thousand revisions of more than 40 KB, written
// from full texts) can need the setting.
struct rebuilt_total_bound {
    static constexpr int64_t kPerArchiveByte = 1024;
    static constexpr int64_t kAllowance = int64_t {16} << 20;
    static constexpr int64_t of(int64_t archive_size) { return kPerArchiveByte * archive_size + kAllowance; }
};

// The bound of the texts rebuilt from the input: the setting, else the
// default for its size.
int64_t rebuilt_total_limit(const pvcs_input &in);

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
// there with every "@" doubled.  Records the text's size in the revision
// and adds it to the input's rebuilt bytes.  A text that would pass
// rebuilt_text_bound, or take the rebuilt bytes past rebuilt_total_limit,
// is refused; so is a text that cannot be written whole (a full disk).
// Returns 0, or -1 after reporting.
int build_revision_text(pvcs_input &in, const pvcs_revision *base, pvcs_revision &rev, std::FILE *deltatext);

// Deletes the revision's temporary file, if any, and clears its name.
void remove_revision_text(pvcs_revision &rev);

// Reports a delta that reaches past the end of its base's text.
void report_past_base(pvcs_input &in, const pvcs_revision &rev);

#endif
