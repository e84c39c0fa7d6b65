#!/usr/bin/env bash
# Hand-run benchmark of vandrel on a compressed old-form archive against the
# pipeline that does the same with compress:
#   compress -d -c ARCHIVE | (marker, then the rest) | compress -b 16
# The archive is about 40 MB of compress output at 16 bits.  Enciphered
# archive text looks random to LZW, so random bytes stand for it.
#   bench/vandrel_bench.sh [path/to/vandrel]
# Reports the best of three wall-clock times of each, with user + system
# CPU seconds, their ratio, and checks that both outputs expand alike.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
vandrel=${1:-$top/build/vandrel/vandrel}
vandrel=$(realpath "$vandrel" 2>/dev/null || echo "$vandrel")
[ -x "$vandrel" ] || { echo "vandrel_bench: no program $vandrel (build the vandrel target first)" >&2; exit 2; }
command -v compress >/dev/null || { echo "vandrel_bench: compress (ncompress) is needed" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vandrel_bench.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir "$work/rcs"

# About 32.5 MB of cipher-like bytes make about 40 MB of 16-bit compress output.
python3 -c '
import random, sys
sys.stdout.buffer.write(random.Random(2026).randbytes(32_500_000))' > "$work/text"
compress -f -b 16 -c "$work/text" > "$work/old.Z" || [ $? -eq 2 ]
size=$(stat -c %s "$work/old.Z")

best_of_three() {  # $1: the command; prints "best_wall cpu_of_that_run"
  local best= best_cpu=
  for _ in 1 2 3; do
    cp "$work/old.Z" "$work/rcs/a.c"
    chmod 644 "$work/rcs/a.c"
    local times wall cpu
    # bash's time keyword: real, user and system seconds of the command and
    # every process of its pipeline.
    times=$( { TIMEFORMAT='%R %U %S'; time bash -c "$1" 2>/dev/null; } 2>&1 )
    wall=$(echo "$times" | tail -1 | awk '{print $1}')
    cpu=$(echo "$times" | tail -1 | awk '{printf "%.3f", $2 + $3}')
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN{exit !(a < b)}'; then
      best=$wall; best_cpu=$cpu
    fi
  done
  echo "$best $best_cpu"
}

read -r t_pipe c_pipe < <(best_of_three \
  "cd '$work' && compress -d -c rcs/a.c | { printf '#!encrypt\n'; cat; } | compress -f -b 16 -c > pipe.Z; true")
cp "$work/pipe.Z" "$work/pipe.keep"
read -r t_vandrel c_vandrel < <(best_of_three "cd '$work' && '$vandrel' rcs/a.c")

# Both results hold the marker and the old expansion, with the same header.
cmp <(compress -d -c "$work/rcs/a.c") <(compress -d -c "$work/pipe.keep") \
  || { echo "vandrel_bench: the outputs differ" >&2; exit 1; }
[ "$(head -c 3 "$work/rcs/a.c" | od -An -tx1)" = "$(head -c 3 "$work/old.Z" | od -An -tx1)" ] \
  || { echo "vandrel_bench: the header byte changed" >&2; exit 1; }

echo "archive: $size bytes of compress output at 16 bits"
echo "pipeline compress -d | marker | compress -b 16: ${t_pipe}s wall, ${c_pipe}s cpu"
echo "vandrel:                                        ${t_vandrel}s wall, ${c_vandrel}s cpu"
echo "wall ratio vandrel / pipeline: $(awk -v a="$t_vandrel" -v b="$t_pipe" 'BEGIN{printf "%.2f", a / b}') (target at most 1)"
echo "cpu ratio vandrel / pipeline:  $(awk -v a="$c_vandrel" -v b="$c_pipe" 'BEGIN{printf "%.2f", a / b}')"
