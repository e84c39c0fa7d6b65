/*
 * Passes bytes between threads in a fixed set of blocks that circulate through a block_queue, so
 * memory stays bounded and a fast producer waits for a slow consumer. In pipelined_copy a new
 * thread fills the blocks and the caller writes them; with an output_worker the caller fills them
 * and the new thread writes. Either way the producer calls finish after its last full block, since
 * that is what lets write_blocks return.
 */
#include "vandrel/copy_pipe.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A queue holds four blocks of 131072 bytes, 512 KiB in all.
constexpr std::size_t kBlockSize = 1 << 17;
constexpr std::size_t kBlocksInFlight = 4;

struct pipe_block {
    std::vector<unsigned char> bytes;
    // Bytes filled from the front; the rest of the vector is spare room.
    int used = 0;
};

// Full blocks travel from a producer to a consumer; empty ones go back.
class block_queue {
public:
    block_queue()
    {
        for (std::size_t i = 0; i < kBlocksInFlight; ++i)
            empty_.push_back(pipe_block {std::vector<unsigned char>(kBlockSize), 0});
    }
    pipe_block take_empty()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // With every block full or in use, the producer sleeps here until the consumer returns
        // one.
        changed_.wait(lock, [&] { return !empty_.empty(); });
        pipe_block b = std::move(empty_.front());
        empty_.pop_front();
        return b;
    }
    void give_full(pipe_block &&b)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        full_.push_back(std::move(b));
        changed_.notify_all();
    }
    // The producer has ended: failed tells how.
    void finish(bool failed)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        failed_ = failed;
        changed_.notify_all();
    }
    // The next full block; false when the producer has ended and none is left.
    bool take_full(pipe_block *out)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty() || done_; });
        // Checking full_ rather than done_ lets blocks queued before finish still be delivered.
        if (full_.empty())
            return false;
        *out = std::move(full_.front());
        full_.pop_front();
        return true;
    }
    void give_empty(pipe_block &&b)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The vector keeps its size; only the fill mark goes back, so the next producer starts at
        // the front.
        b.used = 0;
        empty_.push_back(std::move(b));
        changed_.notify_all();
    }
    bool failed()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return failed_;
    }

private:
    std::mutex mutex_;
    // Shared by both waits, each with its own condition, so every change wakes all waiters.
    std::condition_variable changed_;
    std::deque<pipe_block> empty_, full_;
    bool done_ = false, failed_ = false;
};

// Gathers short reads until a block is full, so only the last one handed over can be partly
// filled.
void read_blocks(codec_read_fn read, void *context, block_queue &queue)
{
    for (;;) {
        pipe_block b = queue.take_empty();
        int n = 1;
        while (b.used < int(b.bytes.size()) &&
               (n = read(context, b.bytes.data() + b.used, int(b.bytes.size()) - b.used)) > 0)
            b.used += n;
        // Bytes read before an end or a failure are handed over first; after finish the consumer
        // could leave without them.
        if (b.used > 0)
            queue.give_full(std::move(b));
        if (n <= 0) {
            queue.finish(n < 0);
            return;
        }
    }
}

// The result of write is not looked at, so a callback has to record its own failures; the loop
// goes on draining, which keeps the producer from waiting forever.
void write_blocks(codec_write_fn write, void *context, block_queue &queue)
{
    pipe_block b;
    while (queue.take_full(&b)) {
        write(context, b.bytes.data(), b.used);
        // The block goes back only after write has returned, as the producer may overwrite it at
        // once.
        queue.give_empty(std::move(b));
    }
}

} // namespace

// The output stage: the block being filled by the caller, and the thread
// that writes the full ones.
struct output_stage {
    block_queue queue;
    // Belongs to the calling thread alone and is outside the queue until it is full or the output
    // is finished.
    pipe_block current;
    std::thread writer;
};

output_worker::output_worker() = default;

output_worker::~output_worker()
{
    // Destroying a thread that was not joined would terminate the program. After an explicit
    // finish this does nothing.
    output_thread_finish(*this);
}

bool pipelined_copy(codec_read_fn read, void *read_context, codec_write_fn write, void *write_context)
{
    block_queue queue;
    std::thread reader(read_blocks, read, read_context, std::ref(queue));
    write_blocks(write, write_context, queue);
    // write_blocks returns only once the reader has called finish, so this wait is short and the
    // failure flag is already set.
    reader.join();
    return !queue.failed();
}

bool plain_copy(codec_read_fn read, void *read_context, codec_write_fn write, void *write_context)
{
    std::vector<unsigned char> block(kBlockSize);
    for (;;) {
        int n = read(read_context, block.data(), int(block.size()));
        if (n <= 0)
            return n == 0;
        write(write_context, block.data(), n);
    }
}

void output_thread_start(output_worker &output, codec_write_fn sink, void *sink_context)
{
    output.stage = std::make_unique<output_stage>();
    output_stage &s = *output.stage;
    // Does not wait, as all blocks of a new queue are empty.
    s.current = s.queue.take_empty();
    s.writer = std::thread(write_blocks, sink, sink_context, std::ref(s.queue));
}

// Copies into the current block and returns count, whatever the sink does later. On an empty
// block, 200000 bytes queue one block of 131072 and leave 68928 in the next.
int output_thread_write(void *context, const void *buffer, int count)
{
    output_stage &s = *static_cast<output_worker *>(context)->stage;
    const unsigned char *p = static_cast<const unsigned char *>(buffer);
    int left = count;
    while (left > 0) {
        int room = int(s.current.bytes.size()) - s.current.used;
        int n = left < room ? left : room;
        std::memcpy(s.current.bytes.data() + s.current.used, p, std::size_t(n));
        s.current.used += n;
        p += n;
        left -= n;
        // Swapping a full block at once means each pass starts with some room, so n is never 0.
        if (s.current.used == int(s.current.bytes.size())) {
            s.queue.give_full(std::move(s.current));
            s.current = s.queue.take_empty();
        }
    }
    return count;
}

void output_thread_finish(output_worker &output)
{
    if (!output.stage)
        return;
    output_stage &s = *output.stage;
    // The partly filled block must go in before finish, and the join must come before reset, which
    // frees the queue the thread uses.
    if (s.current.used > 0)
        s.queue.give_full(std::move(s.current));
    s.queue.finish(false);
    s.writer.join();
    output.stage.reset();
}
