// Fuzz target: any bytes as a gzip stream for gz_open and gz_read.  The read
// size follows from the input's length, so the seeds stay plain .gz files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/gz_reader.h"

namespace {

const uint8_t *input;
size_t input_size;
size_t input_pos;

int read_input(void * /*context*/, void *buffer, int count)
{
    size_t n = std::min(size_t(count), input_size - input_pos);
    std::memcpy(buffer, input + input_pos, n);
    input_pos += n;
    return int(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    input = data + 3;
    input_size = size - 3;
    input_pos = 0;
    int read_size = size % 2 == 0 ? 1 : int(1 + size % 40000);
    if (gz_open(read_input, nullptr, data) != 1)
        return 0;
    std::vector<unsigned char> buffer(static_cast<size_t>(read_size));
    size_t total = 0;
    int got;
    while ((got = gz_read(buffer.data(), read_size)) > 0) {
        if (got > read_size)
            std::abort();
        total += size_t(got);
        if (total > (size_t(64) << 20))
            break;
    }
    if (got < 0 && gz_error()[0] == '\0')
        std::abort();
    if (gz_close(0) != 0)
        std::abort();
    return 0;
}
