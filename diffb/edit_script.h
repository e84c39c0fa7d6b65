// The byte-counted edit script of binary-format archives: "d%ld %ld\n"
// removes k bytes of FILE1 starting with byte n (counted from 1);
// "a%ld %ld\n" inserts after the first n bytes of FILE1 the k bytes that
// follow the command line, and one extra line feed ends them when their
// last byte is not a line feed.  Commands come in FILE1 order, a delete
// before an add at the same place.
#ifndef DIFFB_EDIT_SCRIPT_H
#define DIFFB_EDIT_SCRIPT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "diffb/hunk.h"

// Bytes that the commands of one hunk take in the script.
std::size_t hunk_cost(const diff_hunk &h, byte_view b);

// Joins neighbouring hunks, with the common bytes between them, wherever
// one hunk costs no more than the two apart (short common runs cost more
// in command lines than they save).
std::vector<diff_hunk> merge_hunks(const std::vector<diff_hunk> &hunks, byte_view b);

// Appends the command lines of one hunk around its added bytes to out.
void append_hunk(std::string &out, const diff_hunk &h, byte_view b);

// Writes the script of the hunks; false when writing fails.
bool write_script(std::FILE *out, const std::vector<diff_hunk> &hunks, byte_view b);

#endif
