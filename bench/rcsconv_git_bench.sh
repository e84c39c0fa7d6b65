#!/usr/bin/env bash
# Benchmark of rcsconv-git against the road it checks: tolmach run in each
# directory of a mirror tree, cvs-fast-export and git fast-import, with no
# check at all.
#
# Copies a tree of SCCS histories (TREE, e.g. a received one) COPIES times
# side by side (default 1, then 4 and 16 times as many), and measures both
# on each: the time, the histories and the deltas, and the ratio, so that
# the growth with the size of the tree shows.
#
#   bench/rcsconv_git_bench.sh TREE [BUILD_DIR] [JOBS]
#
# BUILD_DIR holds the built programs (default: build); JOBS the jobs of
# rcsconv-git (default: the cores).  CSSC is found as bench/bench_lib.sh
# says; without it rcsconv-git checks against the archives only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/bench/bench_lib.sh"
[ $# -ge 1 ] || { echo "usage: $0 TREE [BUILD_DIR] [JOBS]" >&2; exit 2; }
tree=$(cd "$1" && pwd)
build=$(cd "${2:-$top/build}" && pwd)
jobs=${3:-$(nproc)}
rcsconv_git=$build/togit/build/rcsconv-git
tolmach=$build/sccs/tolmach
[ -x "$rcsconv_git" ] && [ -x "$tolmach" ] || { echo "build rcsconv-git and tolmach in $build first" >&2; exit 2; }
cssc=$(find_cssc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ROOTDIR=$work/root RCSCONV_CSSC_DIR=$cssc TZ=UTC
unset RCSPATH RCSDIR RCSWORK
printf 'rcspath = %%d/RCS/%%f,v\nrcscompat\n' >"$work/to-git.rc"

# The road without the check, as the README gives it.
plain_road() {  # plain_road SOURCE GITDIR
  local src=$1 mirror=$work/mirror
  rm -rf "$mirror"
  (cd "$src" && find . -type d -print0) | while IFS= read -r -d '' d; do
    m=$mirror/${d%/SCCS}
    mkdir -p "$m" && (cd "$m" && "$tolmach" -Y"$work/to-git.rc" "$src/$d" 2>/dev/null || true)
  done
  git init -q -b master "$2"
  (cd "$mirror" && find . -type f -path '*/RCS/*,v' -print0 | tr '\0' '\n' | cvs-fast-export -s . 2>/dev/null) |
    git -C "$2" fast-import --quiet
  git -C "$2" reset -q --hard master
}

printf '%8s %8s %12s %12s %7s\n' histories deltas rcsconv-git plain ratio
for copies in 1 4 16; do
  src=$work/tree-$copies
  mkdir -p "$src"
  for ((i = 1; i <= copies; i++)); do cp -r "$tree" "$src/copy$i"; done
  rm -rf "$work/g1" "$work/g2"
  t0=$(now)
  out=$("$rcsconv_git" --jobs "$jobs" "$src" "$work/g1")
  t1=$(now)
  plain_road "$src" "$work/g2"
  t2=$(now)
  histories=$(sed -n 's/^rcsconv-git: \([0-9]*\) histor.* found .*/\1/p' <<<"$out")
  deltas=$(sed -n 's/.*, \([0-9]*\) deltas verified$/\1/p' <<<"$out")
  awk -v h="$histories" -v d="$deltas" -v t0="$t0" -v t1="$t1" -v t2="$t2" \
    'BEGIN { a = t1 - t0; b = t2 - t1; printf "%8d %8d %11.2fs %11.2fs %6.1fx\n", h, d, a, b, a / b }'
  rm -rf "$src"
done
