// The marker of an encrypted archive: the clear first line of the marked
// form, before the ciphertext.  Every test of these bytes uses the names
// here.
#ifndef FORMAT_MARKER_H
#define FORMAT_MARKER_H

#include <cstddef>

inline constexpr char kEncryptMarker[] = "#!encrypt\n";
inline constexpr std::size_t kEncryptMarkerLength = sizeof kEncryptMarker - 1;
static_assert(kEncryptMarkerLength == 10);

#endif
