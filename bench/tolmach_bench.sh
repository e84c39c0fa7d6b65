#!/usr/bin/env bash
# Benchmark of tolmach against the SCCS tools themselves.
#
# Makes, with CSSC, a history of REVISIONS deltas (default 300) on a file of
# LINES lines (default 3000), some of them on branches, then measures in one
# run: tolmach converting the history (time and peak memory), and CSSC's
# get -p of every revision.  Prints both figures and their ratio, and the
# peak memory beside the size of the history file.
#
#   bench/tolmach_bench.sh [BUILD_DIR] [REVISIONS] [LINES]
#
# BUILD_DIR holds a built tolmach (default: build); use an optimised build
# for figures worth quoting.
# CSSC is found as bench/bench_lib.sh says ($CSSC_DIR, the Debian package,
# the PATH).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/bench_lib.sh"
build=$(cd "${1:-$top/build}" && pwd)
revisions=${2:-300}
lines=${3:-3000}
tolmach=$build/sccs/tolmach
cssc=$(find_cssc)
[ -x "$tolmach" ] || { echo "no tolmach in $build (build the tolmach target first)" >&2; exit 2; }
[ -n "$cssc" ] || { echo "CSSC not found (install cssc or set CSSC_DIR)" >&2; exit 2; }

work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] && echo "kept $work" >&2 || rm -rf "$work"' EXIT
cd "$work"
export ROOTDIR=$work
unset RCSPATH RCSDIR RCSWORK

# The history: random edits of a few lines each, every tenth on a branch.
echo "making a history of $revisions deltas on $lines lines with CSSC..." >&2
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "line %d of the original text\n", i }' >big.c
"$cssc/admin" -ibig.c -fb -y"initial" s.big.c 2>/dev/null
rm big.c
sids=(1.1)
RANDOM=42
for ((r = 2; r <= revisions; r++)); do
  from=""
  branch=""
  if ((r % 10 == 0)); then
    from="-r${sids[RANDOM % ${#sids[@]}]}"
    branch="-b"
  fi
  "$cssc/get" -e $branch $from s.big.c >/dev/null 2>&1
  awk -v seed="$r" 'BEGIN { srand(seed) }
    { if (rand() < 0.003) next;
      print;
      if (rand() < 0.003) printf "inserted by delta %d at %d\n", seed, NR }' big.c >big.new
  mv big.new big.c
  "$cssc/delta" -y"delta $r" s.big.c >/dev/null 2>&1
  sids+=("$("$cssc/prs" -d':I:' s.big.c)")
done
mapfile -t all < <(sed -n 's/^\x01d [A-Z] \([0-9.]*\) .*/\1/p' s.big.c)
size=$(stat -c %s s.big.c)
echo "history: ${#all[@]} deltas, $(sed -n '/^\x01T/,$p' s.big.c | grep -vc $'^\x01') body lines, $size bytes" >&2

# Each side is measured three times; the best time counts (the machine
# may be shared).
conv_times=() get_times=()
for round in 1 2 3; do
  rm -rf rcs
  t0=$(now)
  /usr/bin/time -f '%M' -o mem.txt "$tolmach" -O s.big.c 2>/dev/null
  t1=$(now)
  for sid in "${all[@]}"; do
    "$cssc/get" -k -p -s -r"$sid" s.big.c >/dev/null
  done
  t2=$(now)
  conv_times+=("$(echo "$t1 - $t0" | bc -l)")
  get_times+=("$(echo "$t2 - $t1" | bc -l)")
done

# The same program on a one-line history: what any run needs.
mkdir tiny && cd tiny
echo one >t.c
"$cssc/admin" -it.c -y"tiny" s.t.c 2>/dev/null
rm t.c
/usr/bin/time -f '%M' -o ../base.txt "$tolmach" -O s.t.c 2>/dev/null
cd ..

conv=$(best "${conv_times[@]}")
gets=$(best "${get_times[@]}")
peak_kb=$(cat mem.txt)
base_kb=$(cat base.txt)
printf 'tolmach conversion:      %.3f s, peak memory %d KB\n' "$conv" "$peak_kb"
printf 'CSSC get of %d revisions: %.3f s\n' "${#all[@]}" "$gets"
printf 'ratio (get / tolmach):   %.1f\n' "$(echo "$gets / $conv" | bc -l)"
printf 'peak memory / history:   %.1f (history file %d KB)\n' "$(echo "$peak_kb * 1024 / $size" | bc -l)" $((size / 1024))
printf 'growth over a one-line history: %d KB (%.1f x the history file)\n' $((peak_kb - base_kb)) \
  "$(echo "($peak_kb - $base_kb) * 1024 / $size" | bc -l)"
