// Scanner of the archive text: blanks, words, @-strings and the two
// separators, with one token of look-ahead.  Internal to the reader.
#ifndef ARCHIVE_ARCHIVE_TEXT_SCAN_H
#define ARCHIVE_ARCHIVE_TEXT_SCAN_H

#include "archive/archive_text.h"

// Records the first fault and returns the scanner's status.
int scan_fault(ArchiveScanner &scanner, int status);

// The next token, not taken.  On a fault its kind is none and the
// scanner's status is set.
const ArchiveToken &scan_peek(ArchiveScanner &scanner);

// Takes the peeked token.
void scan_take(ArchiveScanner &scanner);

// A non-empty word of digits and dots.
bool scan_is_number(const std::string &word);

#endif
