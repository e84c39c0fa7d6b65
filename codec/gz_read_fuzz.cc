// Fuzz target of the gzip reader, called directly: the first three bytes
// of the input are the magic and method the caller has read, the rest
// comes through the read function.  Each input is inflated in pieces of
// 4096 bytes and one byte per call (which must agree) and once more from a
// read function that delivers short pieces.
#include <cstddef>
#include <cstdint>

#include "codec/gz_reader.h"
#include "fuzz/codec_input.h"

namespace {

fuzz::Drained inflate(const uint8_t *data, size_t size, bool short_pieces, int request,
                      size_t cap) {
  unsigned char first[3] = {0, 0, 0};
  for (size_t i = 0; i < 3 && i < size; i++) first[i] = data[i];
  size_t skip = size < 3 ? size : 3;
  fuzz::codec_input_reset(data + skip, size - skip, short_pieces);
  fuzz::Drained out;
  int opened = gz_open(fuzz::codec_input_read, first);
  if (opened != 1) {
    if (opened != 0 && opened != -1) __builtin_trap();
    if (gz_close(0) != -1) __builtin_trap();
    out.last = -2 - opened;
    return out;
  }
  out = fuzz::drain(gz_read, request, cap);
  if (gz_error() == nullptr) __builtin_trap();
  if (gz_close(static_cast<int>(size % 2)) != 0) __builtin_trap();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Drained large = inflate(data, size, false, 4096, fuzz::kLargeCap);
  fuzz::Drained single = inflate(data, size, false, 1, fuzz::kSingleCap);
  if ((large.last < -1) != (single.last < -1)) __builtin_trap();
  if (large.last >= -1) fuzz::check_same(large, single);
  inflate(data, size, true, 777, fuzz::kSingleCap);
  return 0;
}
