// Fuzz target: any bytes as a gzip stream for gz_open and gz_read.  The read
// size follows from the input's length, so the seeds stay plain .gz files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/gz_reader.h"
#include "testing/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    rcs_testing::byte_source source(data + 3, size - 3);
    int read_size = size % 2 == 0 ? 1 : int(1 + size % 40000);
    gz_reader reader;
    if (gz_open(reader, rcs_testing::byte_source_read, &source, data) != 1)
        return 0;
    std::vector<unsigned char> buffer(static_cast<size_t>(read_size));
    size_t total = 0;
    int got;
    while ((got = gz_read(reader, buffer.data(), read_size)) > 0) {
        if (got > read_size)
            std::abort();
        total += size_t(got);
        if (total > (size_t(64) << 20))
            break;
    }
    if (got < 0 && gz_error(reader)[0] == '\0')
        std::abort();
    if (gz_close(reader, 0) != 0)
        std::abort();
    return 0;
}
