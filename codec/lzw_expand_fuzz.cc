// Fuzz target of the LZW expander (and, for streams without the LZW
// magic, of the gzip reader behind it).  Each input is expanded three
// times: in pieces of 4096 bytes, one byte per call, and from a read
// function that delivers short pieces.  The first two must agree; the
// third must only end cleanly.  The tables are kept or freed at close
// depending on the input, so that reuse by a later open of another width
// is exercised too.
#include <cstddef>
#include <cstdint>

#include "codec/lzw_expand.h"
#include "fuzz/codec_input.h"

namespace {

fuzz::Drained expand(const uint8_t *data, size_t size, bool short_pieces, int request,
                     size_t cap, int keep) {
  fuzz::codec_input_reset(data, size, short_pieces);
  fuzz::Drained out;
  int opened = lzw_expand_open(fuzz::codec_input_read);
  if (opened != 1) {
    if (lzw_expand_error() == nullptr) __builtin_trap();
    // A failed open leaves the expander closed.
    if (lzw_expand_close(0) != -1) __builtin_trap();
    out.last = -2 - opened;
    return out;
  }
  out = fuzz::drain(lzw_expand_read, request, cap);
  if (out.last < 0 && lzw_expand_error() == nullptr) __builtin_trap();
  if (lzw_expand_close(keep) != 0) __builtin_trap();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  int keep = size % 2;
  fuzz::Drained large = expand(data, size, false, 4096, fuzz::kLargeCap, keep);
  fuzz::Drained single = expand(data, size, false, 1, fuzz::kSingleCap, !keep);
  if ((large.last < -1) != (single.last < -1)) __builtin_trap();
  if (large.last >= -1) fuzz::check_same(large, single);
  expand(data, size, true, 777, fuzz::kSingleCap, keep);
  return 0;
}
