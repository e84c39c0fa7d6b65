// The encoding of the text lines of SCCS histories made for binary files
// (flag e with value 1): every line holds up to 45 bytes, its first
// character telling how many, then four characters for every three bytes,
// each character standing for six bits as its code less 32.
#ifndef SCCS_SCCS_ENCODED_H
#define SCCS_SCCS_ENCODED_H

#include <cstddef>
#include <string>

// The number of bytes that the line holds.
std::size_t decoded_size(const char *line, std::size_t len);

// Appends the bytes of the line to out; characters missing at the end of
// a short line count as zero bits, as get reads them.
void decode_line(const char *line, std::size_t len, std::string &out);

#endif
