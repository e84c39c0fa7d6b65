// Fuzz target: any bytes as a stream for the LZW expander (and, without the
// LZW magic, the gzip reader behind it).  The read size and the size of the
// pieces the read function delivers follow from the input's length, so the
// seeds stay plain .Z and .gz files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/lzw_expand.h"
#include "testing/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rcs_testing::byte_source source(data, size);
    source.piece = size % 5 == 0 ? 3 : 1 << 20;
    int read_size = size % 2 == 0 ? 1 : int(1 + size % 3000);
    lzw_expander expander;
    if (lzw_expand_open(expander, rcs_testing::byte_source_read, &source) != 1)
        return 0;
    std::vector<unsigned char> buffer(static_cast<size_t>(read_size));
    size_t total = 0;
    int got;
    while ((got = lzw_expand_read(expander, buffer.data(), read_size)) > 0) {
        if (got > read_size)
            std::abort();
        total += size_t(got);
        if (total > (size_t(64) << 20))
            break; // a stream may expand a lot; enough
    }
    if (got < 0 && lzw_expand_error(expander)[0] == '\0')
        std::abort();
    lzw_expand_close(expander, static_cast<int>(size % 3));
    return 0;
}
