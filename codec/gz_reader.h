// gzip reader: reads a gzip stream (the 10-byte header with its optional
// fields, then raw deflate data) and hands back the inflated bytes.  Pull
// model like the LZW expander, which hands it every stream that lacks the
// LZW magic.  The header is parsed here; the deflate blocks are decoded by
// zlib's raw inflate.  The 8-byte trailer (CRC-32 and length) is neither
// read nor checked.
//
// Each stream has a reader record of its own (gz_reader), passed to every
// call; any number may be open at once, each with its own error.  Input is
// taken through the read function 16384 bytes at a time; inflated bytes
// pass through a window of 32768 bytes.  The error numbers are those of the
// LZW expander.
//
// States of the reader record:
//
//           gz_open: header ok                 gz_read
//   CLOSED --------------------> INFLATING <----------+
//     ^  \                        |   |  \____________/
//     |   gz_open fails           |   |
//     |   (stays CLOSED)          |   +--> ENDED      last block done and the
//     |                           |          |        window emptied: reads 0
//     |                           +--> FAILED         data error or input cut
//     |   gz_close                           |        inside a block: reads -1
//     +--------------------------------------+
//
//   gz_read or gz_close in CLOSED: error 1.  gz_open when open: error 6.
#ifndef CODEC_GZ_READER_H
#define CODEC_GZ_READER_H

#include <memory>

#include "codec/codec_stream.h"

// Sizes of the input buffer and of the output window.
constexpr int kGzInputSize = 16384;
constexpr int kGzWindowSize = 32768;

struct gz_reader_state;

// The record of one gzip stream: closed when made, reusable after
// gz_close.
class gz_reader {
public:
    gz_reader();
    ~gz_reader();
    gz_reader(const gz_reader &) = delete;
    gz_reader &operator=(const gz_reader &) = delete;
    gz_reader_state &state() { return *state_; }
    const gz_reader_state &state() const { return *state_; }

private:
    std::unique_ptr<gz_reader_state> state_;
};

// Starts reading a gzip stream whose first three bytes (magic and method)
// the caller has already read; read continues after them.  Returns 1 on
// success; 0 when the first byte is not 0x1F (error 2); -1 on any other
// failure (second byte neither 0x8B nor 0x9E, method not 8 or a flag that
// is not supported: error 12; no memory: 4; input ending in the header: 14;
// already open: 6).
int gz_open(gz_reader &reader, codec_read_fn read, void *context, const unsigned char first[3]);

// Places up to count bytes of inflated data in buffer.  Returns the number
// placed (1 to count), 0 after the last block (and on every later call), -1
// on error (9 to 14; 14 when the input ends inside a block).
int gz_read(gz_reader &reader, void *buffer, int count);

// Ends reading and frees both buffers whatever keep says.  Returns 0, or -1
// with error 1 when the reader was not open.
int gz_close(gz_reader &reader, int keep);

// Text of the reader's last error (the texts of the numbers as
// lzw_expand_error gives them), valid until the reader's next call.
const char *gz_error(gz_reader &reader);

#endif
