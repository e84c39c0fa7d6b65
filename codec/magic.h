// The first bytes by which the programs tell one kind of stream from
// another: the compress (.Z) header and the gzip header (the marker line
// of an encrypted archive is the archive format's, in format/marker.h).
// Every test of these bytes uses the names here.
#ifndef CODEC_MAGIC_H
#define CODEC_MAGIC_H

#include <cstddef>

// compress: 0x1F 0x9D, then a byte holding the block-mode flag and the
// maximum code width.
inline constexpr unsigned char kLzwMagic0 = 0x1F;
inline constexpr unsigned char kLzwMagic1 = 0x9D;
inline constexpr unsigned char kLzwBlockMode = 0x80;
inline constexpr unsigned char kLzwBitsMask = 0x1F;

inline bool lzw_magic(const unsigned char *b, std::size_t n)
{
    return n >= 2 && b[0] == kLzwMagic0 && b[1] == kLzwMagic1;
}

// gzip: 0x1F 0x8B, then the method byte (8, deflate).
inline constexpr unsigned char kGzipMagic0 = 0x1F;
inline constexpr unsigned char kGzipMagic1 = 0x8B;
inline constexpr unsigned char kGzipDeflate = 0x08;

#endif
