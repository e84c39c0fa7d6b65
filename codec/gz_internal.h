// Entry of the gzip reader for the LZW expander, which may have read fewer
// than three bytes of a stream before it hands the stream over, and keeps
// the reader's error as its own.
#ifndef CODEC_GZ_INTERNAL_H
#define CODEC_GZ_INTERNAL_H

#include "codec/codec_stream.h"
#include "codec/gz_reader.h"
#include "codec/lzw_error.h"

// As gz_open, with only count (0 to 3) of the first three bytes present.
int gz_open_prefix(gz_reader &reader, codec_read_fn read, void *context, const unsigned char *first,
                   int count);

// The reader's last error.
const expand_error &gz_error_record(const gz_reader &reader);

#endif
