// The difference program for binary-format archives:
//   diffb -n FILE1 FILE2
// writes to `out` the byte-counted edit script that turns FILE1 into
// FILE2 and returns the exit status: 0 when the files are equal, 1 when
// they differ, 2 on trouble, reported on `err` as "diffb: <text>".  The
// option text is "-n", possibly with further letters that are accepted
// and ignored (the caller hands its option text through unchanged).
#ifndef DIFFB_DIFFB_CLI_H
#define DIFFB_DIFFB_CLI_H

#include <cstdio>

inline constexpr int kDiffbSame = 0;
inline constexpr int kDiffbDiffer = 1;
inline constexpr int kDiffbTrouble = 2;

int diffb_run(int argc, char **argv, std::FILE *out, std::FILE *err);

#endif
