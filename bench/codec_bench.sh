#!/usr/bin/env bash
# bench/codec_bench.sh [BUILD_DIR]: the codecs against the real tools on 50 MB
# of mixed text and binary data (C headers and shared libraries of this
# machine, interleaved in 1 MB pieces), at 16 bits:
#   our compressor       vs  compress -b 16 -c
#   our expander         vs  compress -dc        (on compress's own output)
#   our gzip reading     vs  gzip -dc            (on a gzip -6 file)
# and, as the re-encryption tool copies a compressed archive, expanding and
# compressing again one byte per call against compress -dc | compress -c.
# Each command runs 3 times, the best time counts; the ratio is ours / theirs
# (below 1 means ours is faster).  The results are checked byte for byte.
# BUILD_DIR (default build-bench) is configured and codec_pipe built in it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
work=$(mktemp -d "${TMPDIR:-/tmp}/codec_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRCS_TESTS=OFF >/dev/null
cmake --build "$build" --target codec_pipe -j2 >/dev/null
pipe=$build/codec/codec_pipe

# 25 MB of headers and 25 MB of shared libraries, interleaved a MB at a time.
mb=$((1 << 20))
set +o pipefail  # head ends the cat pipelines early on purpose
find /usr/include -type f -name '*.h' -print0 | sort -z | xargs -0 cat 2>/dev/null |
  head -c $((25 * mb)) > "$work/text"
find /usr/lib/x86_64-linux-gnu -maxdepth 1 -type f -name '*.so*' -print0 | sort -z |
  xargs -0 cat 2>/dev/null | head -c $((25 * mb)) > "$work/binary"
set -o pipefail
for i in $(seq 0 24); do
  dd if="$work/text" bs=$mb skip="$i" count=1 status=none
  dd if="$work/binary" bs=$mb skip="$i" count=1 status=none
done > "$work/data"
rm -f "$work/text" "$work/binary"

# best_ms COMMAND: the best wall time of 3 runs, in milliseconds.
best_ms() {
  local best=999999999 start end ms
  for _ in 1 2 3; do
    start=$(date +%s%N)
    sh -c "$1"
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    [ "$ms" -lt "$best" ] && best=$ms
  done
  echo "$best"
}

row() {
  printf '%-22s %8s ms %8s ms   ratio %s\n' "$1" "$2" "$3" \
    "$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')"
}

cd "$work"
size=$(stat -c %s data)
echo "input: $size bytes"
printf '%-22s %11s %11s\n' "" "ours" "theirs"

ours=$(best_ms "$pipe -c 16 < data > ours.Z")
theirs=$(best_ms "compress -b 16 -c < data > theirs.Z")
row "compress (16 bits)" "$ours" "$theirs"
compress_theirs=$theirs
compress -dc < ours.Z | cmp -s - data || { echo "compress -d does not give the input back" >&2; exit 1; }
echo "   output: ours $(stat -c %s ours.Z) bytes, compress $(stat -c %s theirs.Z) bytes"

ours=$(best_ms "$pipe -d < theirs.Z > ours.out")
theirs=$(best_ms "compress -dc < theirs.Z > theirs.out")
expand_theirs=$theirs
row "expand (16 bits)" "$ours" "$theirs"
cmp -s ours.out data || { echo "our expander does not give the input back" >&2; exit 1; }

gzip -6 -c < data > data.gz
ours=$(best_ms "$pipe -z < data.gz > ours.out")
theirs=$(best_ms "gzip -dc < data.gz > theirs.out")
row "gzip reading" "$ours" "$theirs"
cmp -s ours.out data || { echo "our gzip reader does not give the input back" >&2; exit 1; }

# One byte per call, as the re-encryption tool reads and writes (codec_pipe
# gathers the bytes into 64 KB writes).
ours=$(best_ms "$pipe -d -b 1 < theirs.Z > ours.out")
row "expand, 1 byte a call" "$ours" "$expand_theirs"
cmp -s ours.out data || { echo "our expander (1 byte a call) does not give the input back" >&2; exit 1; }
ours=$(best_ms "$pipe -c 16 -b 1 < data > ours.Z")
row "compress, 1 byte a call" "$ours" "$compress_theirs"
compress -dc < ours.Z | cmp -s - data || { echo "compress -d does not give the input back (1 byte a call)" >&2; exit 1; }
ours=$(best_ms "$pipe -r 16 < theirs.Z > again.Z")
theirs=$(best_ms "compress -dc < theirs.Z | compress -b 16 -c > again2.Z")
row "re-compress, 1 byte" "$ours" "$theirs"
compress -dc < again.Z | cmp -s - data || { echo "re-compressed stream does not expand to the input" >&2; exit 1; }
