#include "vandrel/copy_pipe.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlockSize = 1 << 17;
constexpr std::size_t kBlocksInFlight = 4;

struct Block {
    std::vector<unsigned char> bytes;
    int used = 0;
};

// Full blocks travel from the reader to the writer; empty ones go back.
class BlockQueue {
  public:
    BlockQueue()
    {
        for (std::size_t i = 0; i < kBlocksInFlight; ++i)
            empty_.push_back(Block{std::vector<unsigned char>(kBlockSize), 0});
    }
    Block take_empty()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !empty_.empty(); });
        Block b = std::move(empty_.front());
        empty_.pop_front();
        return b;
    }
    void give_full(Block &&b)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        full_.push_back(std::move(b));
        changed_.notify_all();
    }
    // The reader has ended: failed tells how.
    void finish(bool failed)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        failed_ = failed;
        changed_.notify_all();
    }
    // The next full block; false when the reader has ended and none is left.
    bool take_full(Block *out)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty() || done_; });
        if (full_.empty())
            return false;
        *out = std::move(full_.front());
        full_.pop_front();
        return true;
    }
    void give_empty(Block &&b)
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
    std::condition_variable changed_;
    std::deque<Block> empty_, full_;
    bool done_ = false, failed_ = false;
};

void read_blocks(codec_read_fn read, BlockQueue &queue)
{
    for (;;) {
        Block b = queue.take_empty();
        int n = 1;
        while (b.used < int(b.bytes.size()) &&
               (n = read(b.bytes.data() + b.used, int(b.bytes.size()) - b.used)) > 0)
            b.used += n;
        if (b.used > 0)
            queue.give_full(std::move(b));
        if (n <= 0) {
            queue.finish(n < 0);
            return;
        }
    }
}

} // namespace

bool pipelined_copy(codec_read_fn read, codec_write_fn write)
{
    BlockQueue queue;
    std::thread reader(read_blocks, read, std::ref(queue));
    Block b;
    while (queue.take_full(&b)) {
        write(b.bytes.data(), b.used);
        queue.give_empty(std::move(b));
    }
    reader.join();
    return !queue.failed();
}

bool plain_copy(codec_read_fn read, codec_write_fn write)
{
    std::vector<unsigned char> block(kBlockSize);
    for (;;) {
        int n = read(block.data(), int(block.size()));
        if (n <= 0)
            return n == 0;
        write(block.data(), n);
    }
}
