#!/usr/bin/env bash
# Benchmark of the bound on the texts birrow rebuilds from one PVCS archive.
#
# 1. Crafted archives (birrow_gen bomb): every revision of a few dozen bytes
#    rebuilds a text as large as one revision may have.  For growing sizes,
#    the time birrow takes to refuse each one, and the bound it names:
#    both grow in proportion to the archive.
# 2. An honest history written from full texts (birrow_gen bench ... moved):
#    REVISIONS revisions of a LINES-line text.  birrow converts it with the
#    default bound and with the bound out of the way (pvcstextlimit = 1024g);
#    the same texts are checked in one by one with the installed RCS
#    check-in tool.  The bytes its texts take together, against the default
#    bound, and the times and their ratios are printed.
#
#   bench/birrow_bound_bench.sh [BUILD_DIR] [REVISIONS] [LINES]
#
# BUILD_DIR (default build-bench) is configured as an optimised build with
# the benchmarks on, and birrow and its generator are built in it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/bench_lib.sh"
build=${1:-$top/build-bench}
build_targets "$build" birrow birrow_gen
build=$(cd "$build" && pwd)
revisions=${2:-1024}
lines=${3:-700}
birrow=$build/pvcs/birrow
gen=$build/bench/birrow_gen
command -v ci >/dev/null || { echo "the RCS check-in tool ci is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
export TMPDIR=$work/tmp ROOTDIR=$work/tmp
unset RCSPATH RCSDIR RCSINIT

# Seconds one command takes, best of three.
timed() {
  local times=() start end
  for run in 1 2 3; do
    rm -rf rcs
    start=$(now)
    "$@" >/dev/null 2>&1 || true
    end=$(now)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  best "${times[@]}"
}

echo "crafted archives, refused at the bound:"
printf '%10s %12s %14s %10s\n' "archive" "seconds" "bound" "bound/arc"
mkdir "$work/bomb"
cd "$work/bomb"
for plateau in 250 500 1000 2000 4000; do
  "$gen" bomb b.arc "$plateau"
  size=$(stat -c %s b.arc)
  t=$(timed "$birrow" b.arc)
  bound=$( ("$birrow" b.arc 2>&1 || true) | sed -n 's/.* would pass \([0-9]*\) bytes.*/\1/p')
  printf '%10d %12.3f %14d %10.0f\n' "$size" "$t" "${bound:-0}" "$(echo "${bound:-0} / $size" | bc -l)"
done

echo
mkdir "$work/honest" "$work/honest/texts" "$work/ci"
cd "$work/honest"
"$gen" bench h.arc texts "$revisions" "$lines" moved
size=$(stat -c %s h.arc)
sum=$(cat texts/* | wc -c)
printf 'pvcstextlimit = 1024g\n' > unbounded.rc
with_bound=$(timed "$birrow" h.arc)
without=$(timed "$birrow" -Yunbounded.rc h.arc)
rm -rf rcs
"$birrow" h.arc
cp rcs/big.txt big.txt,v
for r in 1 $((revisions / 2)) "$revisions"; do
  co -q -ko -p -r"1.$r" big.txt,v | cmp -s - "texts/1.$r" ||
    { echo "birrow archive: revision 1.$r differs" >&2; exit 1; }
done

per_rev=$(check_in_one_by_one "$work/honest/texts" "$work/ci" "$revisions")

printf 'honest history: %d revisions of %d lines, PVCS archive %d bytes\n' "$revisions" "$lines" "$size"
printf 'texts together:              %12d bytes (%.0f times the archive)\n' "$sum" "$(echo "$sum / $size" | bc -l)"
printf 'default bound:               %12d bytes\n' "$((1024 * size + 16 * 1024 * 1024))"
printf 'birrow, default bound:       %8.3f s\n' "$with_bound"
printf 'birrow, no bound:            %8.3f s   (ratio %.3f)\n' "$without" "$(echo "$with_bound / $without" | bc -l)"
printf 'per-revision ci, %d runs: %8.3f s   (ratio %.2f against birrow)\n' "$revisions" "$per_rev" \
  "$(echo "$per_rev / $with_bound" | bc -l)"
