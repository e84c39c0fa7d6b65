// Fast runs of equal bytes, compared a machine word at a time.
#ifndef DIFFB_BYTE_COMPARE_H
#define DIFFB_BYTE_COMPARE_H

#include <cstddef>

// Number of equal leading bytes of x and y, at most max.
std::size_t equal_forward(const unsigned char *x, const unsigned char *y, std::size_t max);

// Number of equal bytes directly before x and y (x[-1] == y[-1], ...), at
// most max.
std::size_t equal_backward(const unsigned char *x, const unsigned char *y, std::size_t max);

#endif
