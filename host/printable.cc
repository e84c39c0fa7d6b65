/*
 * Copies text byte by byte, turning control bytes into octal escapes.
 */
#include "host/printable.h"

std::string host_printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, 82h would compare as negative and be escaped.
        unsigned char b = static_cast<unsigned char>(c);
        if ((b >= 0x20 && b != 0x7F) || c == '\n' || c == '\t') {
            out += c;
            continue;
        }
        out += '\\';
        // 1Bh gives the digits 0, 3, 3.
        out += static_cast<char>('0' + (b >> 6));
        out += static_cast<char>('0' + ((b >> 3) & 7));
        out += static_cast<char>('0' + (b & 7));
    }
    return out;
}
