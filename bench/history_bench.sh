#!/usr/bin/env bash
# Benchmark of the converters on big generated histories, and of how their
# cost grows with the history:
#   lines    SCCS histories of N one-line deltas (N = 2000, 8000, 32000)
#   edits    an SCCS history of 4000 deltas of 3 changed lines each on a
#            2000-line file
#   nested   SCCS insert blocks nested N deep and closed oldest first
#            (N = 500, 1000, 2000, 3000), beside N ordinary one-line blocks
#   lists    SCCS histories of N one-line deltas (N = 10000, 20000, 40000)
#            with 20 N entries of include, exclude and ignore lists: 20
#            on every delta, or all in one exclude list
#   birrow   a PVCS archive of 80000 revisions with its revision records
#            stored newest first, oldest first and in a scattered order
# For the SCCS histories: tolmach's time and peak memory against CSSC's
# get -p of every revision, their ratio, and the growth of tolmach's time
# from one size to the next.  Where getting every revision would take too
# long, GET_SAMPLE (default 100) revisions spread over the history are got
# and the time scaled to all of them; the output says so.  Three revisions
# of each converted archive are checked against get -p.
#
#   bench/history_bench.sh [BUILD_DIR] [lines|edits|nested|lists|birrow ...]
#
# BUILD_DIR (default build-bench) is configured as an optimised build with
# the benchmarks on, and the programs and generators are built in it.
# Histories are generated afresh in a scratch directory, never stored.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/bench_lib.sh"
build=${1:-$top/build-bench}
shift || true
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(lines edits nested lists birrow)
sample=${GET_SAMPLE:-100}

cssc=$(find_cssc)
[ -n "$cssc" ] || { echo "history_bench: CSSC not found (install cssc or set CSSC_DIR)" >&2; exit 2; }
command -v co >/dev/null || { echo "history_bench: the RCS tool co is needed" >&2; exit 2; }
build_targets "$build" tolmach birrow sccs_gen birrow_gen
build=$(cd "$build" && pwd)
tolmach=$build/sccs/tolmach
birrow=$build/pvcs/birrow
sccs_gen=$build/bench/sccs_gen
birrow_gen=$build/bench/birrow_gen

work=$(mktemp -d "${TMPDIR:-/tmp}/history_bench.XXXXXX")
trap '[ -n "${KEEP_WORK:-}" ] && echo "kept $work" >&2 || rm -rf "$work"' EXIT
cd "$work"
export ROOTDIR=$work
unset RCSPATH RCSDIR RCSWORK RCSINIT

# Wall-clock seconds of "$@", best of three when one run is short.
timed() {
  local t0 t1 times=()
  for _ in 1 2 3; do
    t0=$(now)
    "$@"
    t1=$(now)
    times+=("$(echo "$t1 - $t0" | bc -l)")
    if [ "$(echo "${times[-1]} > 5" | bc -l)" = 1 ]; then break; fi
  done
  best "${times[@]}"
}

# The run's peak memory goes to mem.txt.
convert() { rm -rf rcs && /usr/bin/time -f '%M' -o mem.txt "$tolmach" -O "$1" 2>/dev/null; }

# get -p of the SIDs "$@" of history $sfile.
get_all() {
  local sid
  for sid in "$@"; do "$cssc/get" -k -p -s -r"$sid" "$sfile" >/dev/null 2>&1; done
}

# Converts history $1 and gets its revisions; sets conv, gets, peak, note.
measure() {
  sfile=$1
  local sids picked=() i step archive=rcs/${1#s.}
  mapfile -t sids < <(sed -n 's/^\x01d [A-Z] \([0-9.]*\) .*/\1/p' "$sfile")
  conv=$(timed convert "$sfile")
  peak=$(cat mem.txt)
  for i in 0 $((${#sids[@]} / 2)) $((${#sids[@]} - 1)); do
    cp "$archive" check,v
    co -q -ko -p -r"${sids[i]}" check,v | cmp -s - <("$cssc/get" -k -p -s -r"${sids[i]}" "$sfile" 2>/dev/null) ||
      { echo "history_bench: $sfile: tolmach's revision ${sids[i]} differs from get -p" >&2; exit 1; }
  done
  note=""
  if [ ${#sids[@]} -le "$sample" ]; then
    picked=("${sids[@]}")
  else
    step=$(( ${#sids[@]} / sample ))
    for ((i = 0; i < ${#sids[@]}; i += step)); do picked+=("${sids[i]}"); done
    note="(get of ${#picked[@]} of ${#sids[@]} revisions, scaled)"
  fi
  gets=$(timed get_all "${picked[@]}")
  gets=$(echo "$gets * ${#sids[@]} / ${#picked[@]}" | bc -l)
}

# Peak memory of a run on a one-line history: what any run needs.
base_memory() {
  echo one >t.c
  "$cssc/admin" -it.c -ytiny s.t.c 2>/dev/null
  rm t.c
  convert s.t.c
  cat mem.txt
}

row() {  # $1 label, $2 history size in bytes, $3 growth text
  printf '%-14s %9.3f s %11.2f s %9.1f x %9.1f %-16s %s\n' "$1" "$conv" "$gets" \
    "$(echo "$gets / $conv" | bc -l)" "$(echo "($peak - $base_kb) * 1024 / $2" | bc -l)" "$3" "$note"
}

header() {
  echo
  echo "$1"
  printf '%-14s %11s %13s %11s %9s %-16s\n' "history" "tolmach" "get -p all" "ratio" "mem/file" "growth"
}

growth_of() {  # $1 earlier time, $2 size factor
  [ -n "$1" ] && printf 'x%.1f for x%s' "$(echo "$conv / $1" | bc -l)" "$2" || true
}

lines_part() {
  local n prev=""
  header "one-line deltas: N deltas inserting one line each (weave of N lines)"
  for n in 2000 8000 32000; do
    "$sccs_gen" lines "$n" "s.lines$n"
    measure "s.lines$n"
    row "N=$n" "$(stat -c %s "s.lines$n")" "$(growth_of "$prev" 4)"
    prev=$conv
  done
}

edits_part() {
  header "4000 deltas of 3 changed lines each on a 2000-line file"
  "$sccs_gen" edits 4000 2000 3 s.edits
  measure s.edits
  row "4000x3" "$(stat -c %s s.edits)" ""
}

nested_part() {
  local n prev="" prev_n="" plain first=""
  header "insert blocks nested N deep, closed oldest first (last column: nested / N ordinary blocks)"
  for n in 500 1000 2000 3000; do
    "$sccs_gen" lines "$n" "s.plain$n"
    plain=$(timed convert "s.plain$n")
    "$sccs_gen" nested "$n" "s.nested$n"
    measure "s.nested$n"
    row "N=$n" "$(stat -c %s "s.nested$n")" "$(growth_of "$prev" "$(echo "scale=1; $n / ${prev_n:-1}" | bc -l)")"
    printf '%-14s %9.3f s ordinary blocks; nested / ordinary: %.1f\n' "" "$plain" "$(echo "$conv / $plain" | bc -l)"
    prev=$conv prev_n=$n
    [ "$n" != 500 ] || first=$conv
    [ "$n" != 2000 ] || printf 'growth from N=500 to N=2000: x%.1f for x4\n' "$(echo "$conv / $first" | bc -l)"
  done
}

lists_part() {
  local kind n prev
  header "N one-line deltas, 20 N list entries: 20 on every delta (lists), or one list (biglist)"
  for kind in lists biglist; do
    prev=""
    for n in 10000 20000 40000; do
      "$sccs_gen" "$kind" "$n" $((20 * n)) "s.$kind$n"
      measure "s.$kind$n"
      row "$kind $n" "$(stat -c %s "s.$kind$n")" "$(growth_of "$prev" 2)"
      prev=$conv
    done
  done
}

birrow_part() {
  local order t newest="" revisions=${BIRROW_REVISIONS:-80000}
  echo
  echo "birrow on $revisions revisions, by the order of the revision records"
  for order in newest oldest mixed; do
    mkdir -p "birrow_$order"
    "$birrow_gen" order "$order" "birrow_$order/big.arc" "$revisions"
    t=$(cd "birrow_$order" && timed sh -c 'rm -rf rcs && "$0" big.arc >/dev/null 2>&1' "$birrow")
    [ -n "$newest" ] || newest=$t
    printf '%-7s %8.3f s, %.2f x the newest-first time\n' "$order" "$t" "$(echo "$t / $newest" | bc -l)"
    cmp -s birrow_newest/rcs/big.txt "birrow_$order/rcs/big.txt" ||
      { echo "history_bench: birrow's archive differs with the records $order first" >&2; exit 1; }
  done
  echo "(the same archive from every order)"
}

base_kb=$(base_memory)
echo "CSSC in $cssc; times are the best of three runs (one when over 5 s);"
echo "ratio: get -p of every revision / tolmach; mem/file: tolmach's peak memory above"
echo "that of a one-line history ($base_kb KB), over the size of the history file"
for part in "${parts[@]}"; do
  case $part in
    lines | edits | nested | lists | birrow) "${part}_part" ;;
    *) echo "history_bench: unknown part $part" >&2; exit 2 ;;
  esac
done
