// Decoding encoded SCCS text lines.
#include "sccs/sccs_encoded.h"

namespace {

// A position past the end or at a newline counts as zero, so a line cut short still decodes to its
// full count.
unsigned six_bits(const char *line, std::size_t len, std::size_t i)
{
    return i < len && line[i] != '\n' ? (static_cast<unsigned char>(line[i]) - 0x20u) & 0x3f : 0;
}

} // namespace

std::size_t decoded_size(const char *line, std::size_t len)
{
    return six_bits(line, len, 0);
}

void decode_line(const char *line, std::size_t len, std::string &out)
{
    std::size_t n = decoded_size(line, len);
    for (std::size_t i = 0, at = 1; i < n; at += 4) {
        unsigned group = six_bits(line, len, at) << 18 | six_bits(line, len, at + 1) << 12 |
            six_bits(line, len, at + 2) << 6 | six_bits(line, len, at + 3);
        // The count ends the output even inside a group: for n = 4 the second group gives one
        // byte.
        for (int shift = 16; shift >= 0 && i < n; shift -= 8, ++i)
            out += static_cast<char>((group >> shift) & 0xff);
    }
}
