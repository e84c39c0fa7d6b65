/*
 * Keeps the last error set as a bare number and turns it into text only when asked. Setters
 * overwrite the number, so a later success or failure replaces the earlier one, and no lock guards
 * this state.
 */
#include "codec/lzw_error.h"

#include <cstdio>

#include "codec/lzw_compress.h"
#include "codec/lzw_expand.h"

namespace {

int error_number = kExpandOk;
// Meaningful only while error_number is kExpandBadBits; expand_set_error leaves the old width
// here.
int header_bits = 0;
char message[80];

// Has no case for kExpandBadBits, which would come out as "unknown error", so the caller must
// handle that number first.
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

void expand_set_error(int number)
{
    error_number = number;
}

void expand_set_bits_error(int bits)
{
    error_number = kExpandBadBits;
    header_bits = bits;
}

int expand_error_number()
{
    return error_number;
}

const char *expand_error_text()
{
    if (error_number == kExpandBadBits) {
        std::snprintf(message, sizeof message, "compressed with %d bits, can only handle %d bits",
                      header_bits, kLzwMaxBits);
    } else {
        std::snprintf(message, sizeof message, "%s", fixed_text(error_number));
    }
    // The buffer is static: the next call overwrites text returned earlier.
    return message;
}
