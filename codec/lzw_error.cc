/*
 * Keeps a stream's error as a number and turns it into text only on request. The setters just
 * record values, and the text is built in a buffer the caller supplies, so streams share no state
 * here.
 */
#include "codec/lzw_error.h"

#include <cstdio>

#include "codec/lzw_compress.h"
#include "codec/lzw_expand.h"

namespace {

// kExpandBadBits has no case because its text needs the width; expand_error_text must catch it
// first, or it would read "unknown error".
const char *fixed_text(int number)
{
    switch (number) {
    case kExpandOk:
        return "";
    case kExpandNotOpen:
        return "not initialized";
    case kExpandNotCompressed:
        return "not in compressed format";
    case kExpandNoMemory:
        return "no space for decompress tables";
    case kExpandCorrupt:
        return "compressed file is corrupt";
    case kExpandNotClosed:
        return "not closed";
    case kGzIncompleteHuffman:
        return "incomplete huffman table";
    case kGzIncompleteLiteral:
        return "incomplete literal tree";
    case kGzIncompleteDistance:
        return "incomplete distance tree";
    case kGzBadMethod:
        return "compression method not supported";
    case kGzTooManyCodes:
        return "more codes than bits";
    case kGzUnexpectedEof:
        return "unexpected end of file";
    default:
        return "unknown error";
    }
}

} // namespace

void expand_set_error(expand_error &error, int number)
{
    // header_bits may keep an older width, which is read only together with kExpandBadBits.
    error.number = number;
}

void expand_set_bits_error(expand_error &error, int bits)
{
    error.number = kExpandBadBits;
    error.header_bits = bits;
}

const char *expand_error_text(const expand_error &error, char (&message)[kCodecMessageSize])
{
    if (error.number == kExpandBadBits) {
        // The array is passed by reference, so sizeof gives 80, not a pointer's size. A
        // header_bits of 20 gives "compressed with 20 bits, can only handle 16 bits".
        std::snprintf(message, sizeof message, "compressed with %d bits, can only handle %d bits",
                      error.header_bits, kLzwMaxBits);
    } else {
        std::snprintf(message, sizeof message, "%s", fixed_text(error.number));
    }
    return message;
}
