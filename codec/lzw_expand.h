// LZW expander: reads the .Z stream format written by lzw_compress (and by
// other writers of the format, block mode or not).  Pull model: the caller
// opens it with a read function and then asks for up to n bytes at a time;
// output stops at any byte and resumes there, so one byte per call works.
//
// A stream that does not start with 0x1F 0x9D is handed to the gzip reader
// (gz_reader.h) that the expander record holds: in that mode
// lzw_expand_read and lzw_expand_close are gz_read and gz_close, and
// lzw_expand_error gives the gzip reader's texts.
//
// Each stream has an expander record of its own (lzw_expander), passed to
// every call; any number may be open at once, each with its own error.  A
// record's dictionary and output stack are kept between its uses.
//
// States of the expander record:
//
//   CLOSED   --lzw_expand_open, LZW header ok------------> READING
//   CLOSED   --lzw_expand_open, gzip stream, gz_open ok--> GZIP
//   READING  --lzw_expand_read, bytes of strings---------> READING
//   READING  --input ended, no short group pending-------> FINISHED (reads give 0)
//   READING  --corrupt stream, no memory, read failure---> FAILED   (reads give -1)
//   GZIP     --lzw_expand_read / close: gz_read / gz_close
//   READING, FINISHED, FAILED, GZIP --lzw_expand_close---> CLOSED
//
//   A failed open (bad header, width outside 9..16, no memory, gzip header
//   refused) leaves the expander CLOSED with the error set.
//   lzw_expand_read or lzw_expand_close in CLOSED: error 1.
//   lzw_expand_open in any open state: error 6.
#ifndef CODEC_LZW_EXPAND_H
#define CODEC_LZW_EXPAND_H

#include <memory>

#include "codec/codec_stream.h"

// Error numbers of the expander and the gzip reader; the texts come from
// lzw_expand_error (or gz_error, which gives the same texts).
enum lzw_expand_status {
    kExpandOk = 0,
    kExpandNotOpen = 1, // "not initialized"
    kExpandNotCompressed = 2, // "not in compressed format"
    kExpandBadBits = 3, // "compressed with %d bits, can only handle %d bits"
    kExpandNoMemory = 4, // "no space for decompress tables"
    kExpandCorrupt = 5, // "compressed file is corrupt"
    kExpandNotClosed = 6, // "not closed"
    kGzIncompleteHuffman = 9, // "incomplete huffman table"
    kGzIncompleteLiteral = 10, // "incomplete literal tree"
    kGzIncompleteDistance = 11, // "incomplete distance tree"
    kGzBadMethod = 12, // "compression method not supported"
    kGzTooManyCodes = 13, // "more codes than bits"
    kGzUnexpectedEof = 14, // "unexpected end of file"
};

struct lzw_expander_state;

// The record of one expansion stream: closed when made, reusable after
// lzw_expand_close.
class lzw_expander {
public:
    lzw_expander();
    ~lzw_expander();
    lzw_expander(const lzw_expander &) = delete;
    lzw_expander &operator=(const lzw_expander &) = delete;
    lzw_expander_state &state() { return *state_; }

private:
    std::unique_ptr<lzw_expander_state> state_;
};

// Reads and checks the 3-byte header through read.  Returns 1 when the
// stream is an LZW stream and the expander is ready, -1 on failure.  For a
// stream without the LZW magic, returns what gz_open returns: 1 when it is
// a gzip stream, 0 when the first byte is not 0x1F (error 2), -1 otherwise.
// A header width of 9 is read as 10; widths below 9 or above 16 fail
// with error 3.
int lzw_expand_open(lzw_expander &expander, codec_read_fn read, void *context);

// Places up to count bytes of expanded data in buffer.  Returns the number
// placed (1 to count), 0 at the end of the stream (and on every later call),
// -1 on error.  A read failure of the read function is an error (14).
int lzw_expand_read(lzw_expander &expander, void *buffer, int count);

// Ends the expansion; keep = 0 frees the dictionary and the stack.  Returns
// 0, or -1 with error 1 when the expander is not open.
int lzw_expand_close(lzw_expander &expander, int keep);

// Text of the expander's last error (at most 79 characters), an empty text
// when its last operation succeeded.  The text stays valid until the
// expander's next call.
const char *lzw_expand_error(lzw_expander &expander);

#endif
