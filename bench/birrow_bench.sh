#!/usr/bin/env bash
# Benchmark of birrow against the per-revision approach of other converters.
#
# A PVCS archive of 400 revisions of a 5000-line text (in-order deltas, so
# birrow runs in translation mode) is converted by birrow; the same history
# is then built the per-revision way: each revision's full text is checked
# in with the installed RCS check-in tool, one process per revision.  Both
# times, and their ratio, are printed.
#
#   bench/birrow_bench.sh [BUILD_DIR] [REVISIONS] [LINES]
#
# BUILD_DIR (default build-bench) is configured as an optimised build with
# the benchmarks on, and birrow and its generator are built in it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/bench_lib.sh"
build=${1:-$top/build-bench}
build_targets "$build" birrow birrow_gen
build=$(cd "$build" && pwd)
revisions=${2:-400}
lines=${3:-5000}
birrow=$build/pvcs/birrow
command -v ci >/dev/null || { echo "the RCS check-in tool ci is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/texts" "$work/conv" "$work/ci" "$work/tmp"
"$build/bench/birrow_gen" bench "$work/conv/big.arc" "$work/texts" "$revisions" "$lines"
export TMPDIR=$work/tmp ROOTDIR=$work/tmp
unset RCSPATH RCSDIR RCSINIT

# birrow: best of five runs, each into a fresh output directory.
best=""
for run in 1 2 3 4 5; do
  rm -rf "$work/conv/rcs"
  start=$(now)
  (cd "$work/conv" && "$birrow" big.arc)
  end=$(now)
  t=$(echo "$end - $start" | bc -l)
  if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
done

# Per revision: rebuild the full text, check it in (one ci process each).
per_rev=$(check_in_one_by_one "$work/texts" "$work/ci" "$revisions")

# Both archives give back the same texts.
cp "$work/conv/rcs/big.txt" "$work/conv/big.txt,v"
for r in 1 $((revisions / 2)) "$revisions"; do
  (cd "$work/conv" && co -q -ko -p -r"1.$r" big.txt,v) | cmp -s - "$work/texts/1.$r" ||
    { echo "birrow archive: revision 1.$r differs" >&2; exit 1; }
done

printf 'revisions %d, lines %d, PVCS archive %d bytes\n' "$revisions" "$lines" "$(stat -c %s "$work/conv/big.arc")"
printf 'birrow (best of 5):          %8.3f s\n' "$best"
printf 'per-revision ci, %d runs:   %8.3f s\n' "$revisions" "$per_rev"
printf 'ratio:                       %8.1f x\n' "$(echo "$per_rev / $best" | bc -l)"
