// Common blocks and changed runs of two byte texts, the units that the
// difference search produces and the edit script is written from.
#ifndef DIFFB_HUNK_H
#define DIFFB_HUNK_H

#include <cstddef>
#include <span>

using byte_view = std::span<const unsigned char>;

// len bytes at offset a of FILE1 equal len bytes at offset b of FILE2.
struct byte_match {
    std::size_t a;
    std::size_t b;
    std::size_t len;
};

// The a_len bytes of FILE1 at a_pos give way to the b_len bytes of FILE2 at
// b_pos; either length may be 0, not both.
struct diff_hunk {
    std::size_t a_pos;
    std::size_t a_len;
    std::size_t b_pos;
    std::size_t b_len;
};

#endif
