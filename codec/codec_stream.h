// Byte-stream callbacks shared by the codecs.  A codec never touches a file
// itself: the caller hands it one of these and the codec calls it for every
// piece of input it needs or output it has finished.
#ifndef CODEC_CODEC_STREAM_H
#define CODEC_CODEC_STREAM_H

// Every callback gets back the context pointer its caller handed to the
// codec's open call, so a caller can keep its stream in a record of its own.
//
// Reads up to count bytes into buffer.  Returns the number of bytes
// delivered (which may be fewer than asked for), 0 at the end of the input
// and a negative number on failure.
using codec_read_fn = int (*)(void *context, void *buffer, int count);

// Writes count bytes from buffer.  The codecs ignore the result: the caller
// checks its own output stream for failures.
using codec_write_fn = int (*)(void *context, const void *buffer, int count);

// A read function over a stdio stream, given as the context (a
// std::FILE *): fails only when the stream has its error set.
int codec_read_file(void *context, void *buffer, int count);

#endif
