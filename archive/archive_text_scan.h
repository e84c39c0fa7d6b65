// Scanner of the archive text: blanks, words, @-strings and the two
// separators, with one token of look-ahead.  Internal to the reader.
#ifndef ARCHIVE_ARCHIVE_TEXT_SCAN_H
#define ARCHIVE_ARCHIVE_TEXT_SCAN_H

#include "archive/archive_text.h"

// Records the first fault and returns the scanner's status.
int scan_fault(archive_scanner &scanner, int status);

// The next token, not taken.  On a fault its kind is none and the
// scanner's status is set.
const archive_token &scan_peek(archive_scanner &scanner);

// Takes the peeked token.
void scan_take(archive_scanner &scanner);

// A non-empty word of digits and dots.
bool scan_is_number(const std::string &word);

#endif
