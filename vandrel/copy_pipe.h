// Copying a byte stream from a reader to a writer with the stages running
// at the same time.  When an archive is expanded and compressed again, one
// thread reads and expands blocks, the calling thread compresses them, and
// a third thread writes the compressed bytes out: the expander and the
// compressor are independent codecs, each only ever used by one thread.
#ifndef VANDREL_COPY_PIPE_H
#define VANDREL_COPY_PIPE_H

#include <memory>

#include "codec/codec_stream.h"

// Copies until read returns 0 (true) or a negative number (false).  read is
// only ever called from the reading thread, write only from the caller's.
// Each callback gets its own context back.
bool pipelined_copy(codec_read_fn read, void *read_context, codec_write_fn write, void *write_context);

// The same in the calling thread alone.
bool plain_copy(codec_read_fn read, void *read_context, codec_write_fn write, void *write_context);

// Output handed to a thread of its own: after output_thread_start(output,
// sink), output_thread_write (with the output_worker as its context) queues
// bytes that the thread passes to sink in order; output_thread_finish hands
// over the rest and waits until all is written.  Each copy has its own.
struct output_stage;
class output_worker {
public:
    output_worker();
    ~output_worker();
    output_worker(const output_worker &) = delete;
    output_worker &operator=(const output_worker &) = delete;
    std::unique_ptr<output_stage> stage;
};

void output_thread_start(output_worker &output, codec_write_fn sink, void *sink_context);
int output_thread_write(void *context, const void *buffer, int count);
void output_thread_finish(output_worker &output);

#endif
