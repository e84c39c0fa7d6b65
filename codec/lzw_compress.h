// LZW compressor: writes the .Z stream format (a 3-byte header, then codes
// of 9 bits up to maxbits, packed least significant bit first in groups of
// n_bits bytes, with the block-mode clear code 256).  Push model: the caller
// opens it with a write function, feeds bytes in any pieces and closes it.
//
// Each stream has a compressor record of its own (lzw_compressor), passed
// to every call; any number may be open at once, each with its own error.
// A record's hash tables are kept between its uses (close with keep != 0)
// and reused by a later open whose width fits, reallocated otherwise.
//
// The dictionary is cleared as soon as it is full: after 2^maxbits codes for
// widths 9 to 15, after 61440 codes at 16 bits.  At 9 bits the clear code is
// written 10 bits wide, which decoders that widen before reading it expect.
//
// States of the compressor record:
//
//            lzw_compress_open ok             lzw_compress_write
//   CLOSED ------------------------> OPEN <-------------------+
//     ^   \                          | |                      |
//     |    lzw_compress_open fails   | +----------------------+
//     |    (error 2 or 3, stays      |
//     |     CLOSED, nothing kept     |  lzw_compress_close(keep):
//     |     half-allocated)          |  last code and partial group
//     +------------------------------+  written, tables freed unless keep
//
//   lzw_compress_write or lzw_compress_close in CLOSED: error 1.
//   lzw_compress_open in OPEN: error 4, the open compressor is untouched.
#ifndef CODEC_LZW_COMPRESS_H
#define CODEC_LZW_COMPRESS_H

#include <memory>

#include "codec/codec_stream.h"

// Range of the maximum code width.
constexpr int kLzwMinBits = 9;
constexpr int kLzwMaxBits = 16;

// Dictionary limit at 16 bits (codes below it are assigned).
constexpr int kLzwMaxCode16 = 61440;

// Error numbers kept by the compressor; lzw_compress_error gives the text.
enum lzw_compress_status {
    kLzwCompressOk = 0,
    kLzwCompressNotOpen = 1, // "compress not initialized"
    kLzwCompressBadBits = 2, // "bits must be from 9 to 16"
    kLzwCompressNoMemory = 3, // "no space for compression tables"
    kLzwCompressNotClosed = 4, // "compression not closed"
};

struct lzw_compressor_state;

// The record of one compression stream: closed when made, reusable after
// lzw_compress_close.
class lzw_compressor {
public:
    lzw_compressor();
    ~lzw_compressor();
    lzw_compressor(const lzw_compressor &) = delete;
    lzw_compressor &operator=(const lzw_compressor &) = delete;
    lzw_compressor_state &state() { return *state_; }

private:
    std::unique_ptr<lzw_compressor_state> state_;
};

// Starts the compressor and writes the header 0x1F 0x9D (0x80 | maxbits)
// through write.  Returns 0, or -1 with the error set.
int lzw_compress_open(lzw_compressor &compressor, codec_write_fn write, void *context, int maxbits);

// Compresses count bytes.  Returns 0, or -1 when the compressor is not open.
// A count of 0 (or below) does nothing.
int lzw_compress_write(lzw_compressor &compressor, const void *buffer, int count);

// Writes the last code and the used part of the last group, closes the
// compressor and frees its tables when keep is 0.  Returns the space saved
// in hundredths of a percent (10000 = all of it; negative when the output
// is larger than the input), or 0 when the compressor was not open.
int lzw_compress_close(lzw_compressor &compressor, int keep);

// Text of the compressor's last error (at most 79 characters); an empty
// text when its last operation succeeded.  The text stays valid until the
// compressor's next call.
const char *lzw_compress_error(lzw_compressor &compressor);

#endif
