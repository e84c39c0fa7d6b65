/*
 * Counts equal bytes from two positions, eight at a time while a whole word fits within max; the
 * byte loops finish a shorter tail, or locate the difference on machines that are not
 * little-endian.
 */
#include "diffb/byte_compare.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

std::uint64_t load_word(const unsigned char *p)
{
    std::uint64_t w;
    // Copied because p may have any alignment.
    std::memcpy(&w, p, sizeof w);
    return w;
}

} // namespace

std::size_t equal_forward(const unsigned char *x, const unsigned char *y, std::size_t max)
{
    std::size_t n = 0;
    while (n + 8 <= max) {
        std::uint64_t diff = load_word(x + n) ^ load_word(y + n);
        if (diff != 0) {
            // The lowest set bit lies in the first differing byte: 19 trailing zeros give 19 / 8 =
            // 2 more equal bytes.
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<std::size_t>(std::countr_zero(diff)) / 8;
            break;
        }
        n += 8;
    }
    while (n < max && x[n] == y[n])
        ++n;
    return n;
}

std::size_t equal_backward(const unsigned char *x, const unsigned char *y, std::size_t max)
{
    std::size_t n = 0;
    while (n + 8 <= max) {
        std::uint64_t diff = load_word(x - n - 8) ^ load_word(y - n - 8);
        if (diff != 0) {
            // Here the highest byte is nearest the end, so leading zeros count.
            if constexpr (std::endian::native == std::endian::little)
                return n + static_cast<std::size_t>(std::countl_zero(diff)) / 8;
            break;
        }
        n += 8;
    }
    while (n < max && x[-1 - static_cast<std::ptrdiff_t>(n)] == y[-1 - static_cast<std::ptrdiff_t>(n)])
        ++n;
    return n;
}
