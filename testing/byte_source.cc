/*
 * Plays a read function over a byte vector, moving pos on with each delivery and returning 0 at
 * the end of the data.
 */
#include "testing/byte_source.h"

#include <algorithm>
#include <cstring>

namespace rcs_testing {

int byte_source_read(void *context, void *buffer, int count)
{
    byte_source &s = *static_cast<byte_source *>(context);
    ++s.calls;
    if (s.pos >= s.fail_at)
        return -1;
    if (count <= 0)
        return 0;
    std::size_t want = std::min(std::size_t(count), std::size_t(s.piece));
    if (s.short_pieces)
        want = std::min<std::size_t>(want, 1 + (s.calls - 1) % 7);
    // With fail_at 10 and pos 8, a request for 4 delivers 2; the next call fails.
    std::size_t n = std::min({want, s.data.size() - s.pos, s.fail_at - s.pos});
    if (n > 0)
        std::memcpy(buffer, s.data.data() + s.pos, n);
    s.pos += n;
    return int(n);
}

} // namespace rcs_testing
