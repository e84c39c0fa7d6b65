// Fuzz target: any bytes as a stream for the LZW expander (and, without the
// LZW magic, the gzip reader behind it).  The read size and the size of the
// pieces the read function delivers follow from the input's length, so the
// seeds stay plain .Z and .gz files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/lzw_expand.h"

namespace {

const uint8_t *input;
size_t input_size;
size_t input_pos;
int piece;

int read_input(void * /*context*/, void *buffer, int count)
{
    size_t n = std::min({size_t(count), size_t(piece), input_size - input_pos});
    std::memcpy(buffer, input + input_pos, n);
    input_pos += n;
    return int(n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    input = data;
    input_size = size;
    input_pos = 0;
    piece = size % 5 == 0 ? 3 : 1 << 20;
    int read_size = size % 2 == 0 ? 1 : int(1 + size % 3000);
    if (lzw_expand_open(read_input, nullptr) != 1)
        return 0;
    std::vector<unsigned char> buffer(static_cast<size_t>(read_size));
    size_t total = 0;
    int got;
    while ((got = lzw_expand_read(buffer.data(), read_size)) > 0) {
        if (got > read_size)
            std::abort();
        total += size_t(got);
        if (total > (size_t(64) << 20))
            break; // a stream may expand a lot; enough
    }
    if (got < 0 && lzw_expand_error()[0] == '\0')
        std::abort();
    lzw_expand_close(static_cast<int>(size % 3));
    return 0;
}
