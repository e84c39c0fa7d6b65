// Bytes in memory behind a codec read function, for the codec tests and
// the fuzz targets: each source is a record of its own, handed to the codec
// as the read function's context.
#ifndef TESTING_BYTE_SOURCE_H
#define TESTING_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace rcs_testing {

// Delivers at most `piece` bytes per call, or with short_pieces 1 to 7
// bytes in turn; fails with -1 once `fail_at` bytes have been delivered.
struct byte_source {
    std::vector<unsigned char> data;
    std::size_t pos = 0;
    int piece = 1 << 30;
    bool short_pieces = false;
    std::size_t fail_at = SIZE_MAX;
    int calls = 0;

    byte_source() = default;
    explicit byte_source(std::vector<unsigned char> bytes, int piece_size = 1 << 30)
        : data(std::move(bytes)), piece(piece_size)
    {
    }
    byte_source(const std::uint8_t *bytes, std::size_t size) : data(bytes, bytes + size) { }
};

// The read function; context is the byte_source.
int byte_source_read(void *context, void *buffer, int count);

} // namespace rcs_testing

#endif
