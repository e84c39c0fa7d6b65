#include "archive/vc_archive.h"
#include "archive/vc_status.h"
#include "codec/magic.h"
#include "format/keywords.h"
#include "format/marker.h"

#include <cstring>

namespace {

constexpr unsigned char kPvcsMagic[] = "\xE1\x00\x16\x15Polytron VCS logfile";

bool is_head_end(unsigned char c)
{
    return c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// A compress header in block mode with a maximum width of 16, 15 or 14.
bool compress_header(const unsigned char *b)
{
    return lzw_magic(b, 3) && (b[2] == 0x90 || b[2] == 0x8F || b[2] == 0x8E);
}

// The first 40 bits of the code stream hold 9-bit codes packed from the
// least significant bit: "head" then a fifth code whose low four bits are
// those of a blank, tab, line feed or ";" (0, 9, 10, 11).
bool compressed_head(const unsigned char *b)
{
    static constexpr unsigned char kHead[] = {0x68, 0xCA, 0x84, 0x21};
    return std::memcmp(b + 3, kHead, sizeof kHead) == 0 &&
        (b[7] == 0x03 || b[7] == 0x93 || b[7] == 0xA3 || b[7] == 0xB3);
}

// "#!en" and the low four bits of "c".
bool compressed_marker(const unsigned char *b)
{
    static constexpr unsigned char kCodes[] = {0x23, 0x42, 0x94, 0x71, 0x33};
    return std::memcmp(b + 3, kCodes, sizeof kCodes) == 0;
}

} // namespace

int vc_classify(const unsigned char b[32])
{
    constexpr std::string_view head = rcs_keyword_name(rcs_keyword::head);
    if (std::memcmp(b, head.data(), head.size()) == 0 && is_head_end(b[head.size()]))
        return kVcSuccess;
    if (b[0] == kGzipMagic0 && b[1] == kGzipMagic1 && b[2] == kGzipDeflate)
        return kVcGzippedArchive;
    if (compress_header(b) && compressed_head(b))
        return kVcCompressedArchive;
    if (compress_header(b) && compressed_marker(b))
        return kVcCompressedEncrypted;
    if (std::memcmp(b, kEncryptMarker, kEncryptMarkerLength) == 0)
        return kVcEncryptedFile;
    if (std::memcmp(b, kPvcsMagic, 25) == 0)
        return kVcPvcsArchive;
    if (b[0] == 0x01 && b[1] == 'h' && is_digit(b[2]) && is_digit(b[3]) && is_digit(b[4]) && is_digit(b[5]) &&
        is_digit(b[6]))
        return kVcSccsArchive;
    return kVcNotVcFile;
}
