// Copying a byte stream from a reader to a writer with the two sides
// running at the same time: a second thread reads blocks while the calling
// thread writes the ones already read.  Used when the reader is the LZW
// expander and the writer the LZW compressor, two independent codecs, so
// that expanding and compressing an archive overlap.
#ifndef VANDREL_COPY_PIPE_H
#define VANDREL_COPY_PIPE_H

#include "codec/codec_stream.h"

// Copies until read returns 0 (true) or a negative number (false).  read is
// only ever called from the reading thread, write only from the caller's.
bool pipelined_copy(codec_read_fn read, codec_write_fn write);

// The same in the calling thread alone.
bool plain_copy(codec_read_fn read, codec_write_fn write);

#endif
