#!/usr/bin/env bash
# Hand-run benchmark of diffb against GNU diff -a -n on the same pair:
# a 10 MB binary file and a copy with a thousand scattered small edits.
#   bench/diffb_bench.sh [path/to/diffb]
# Reports the best of five wall-clock times of each, their ratio, and the
# script size against twice the changed bytes plus the command lines.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
diffb=${1:-$top/build/diffb/diffb}
[ -x "$diffb" ] || { echo "diffb_bench: no program $diffb (build the diffb target first)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/diffb_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The pair, and the count of bytes that the edits bring in.
python3 - "$work" <<'PY'
import os, random, sys
work = sys.argv[1]
rng = random.Random(2026)
a = bytearray(rng.randbytes(10 * 1000 * 1000))
b = bytearray(a)
changed = 0
spots = sorted(rng.sample(range(len(b) - 64), 1000), reverse=True)
for at in spots:                      # from the end, so offsets stay valid
    n = rng.randint(1, 16)
    kind = rng.randrange(3)
    new = rng.randbytes(n)
    if kind == 0:
        b[at:at] = new; changed += n   # insert
    elif kind == 1:
        del b[at:at + n]               # delete
    else:
        b[at:at + n] = new; changed += n  # replace
open(os.path.join(work, "a"), "wb").write(a)
open(os.path.join(work, "b"), "wb").write(b)
open(os.path.join(work, "changed"), "w").write(str(changed))
PY

best_time() {  # best of five runs of "$@" > $work/out, in seconds
  local best=
  for _ in 1 2 3 4 5; do
    local t0 t1 rc
    t0=$(date +%s.%N)
    rc=0; "$@" > "$work/out" || rc=$?
    t1=$(date +%s.%N)
    [ "$rc" -le 1 ] || { echo "diffb_bench: $1 failed with status $rc" >&2; exit 2; }
    best=$(echo "$t0 $t1 ${best:-}" | awk '{d=$2-$1; if ($3 == "" || d < $3) d=d; else d=$3; printf "%.4f", d}')
  done
  echo "$best"
}

t_diff=$(best_time diff -a -n "$work/a" "$work/b")
diff_size=$(stat -c %s "$work/out")
t_diffb=$(best_time "$diffb" -n "$work/a" "$work/b")
cp "$work/out" "$work/script"

# Size of the command lines, and a check that the script rebuilds FILE2.
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
a = open(os.path.join(work, "a"), "rb").read()
b = open(os.path.join(work, "b"), "rb").read()
s = open(os.path.join(work, "script"), "rb").read()
out, done, pos, lines, commands = bytearray(), 0, 0, 0, 0
while pos < len(s):
    end = s.index(b"\n", pos)
    line = s[pos:end + 1]; pos = end + 1
    lines += len(line); commands += 1
    n, k = map(int, line[1:-1].split(b" "))
    if line[:1] == b"d":
        out += a[done:n - 1]; done = n - 1 + k
    else:
        out += a[done:n]; done = n
        out += s[pos:pos + k]; pos += k
        if s[pos - 1:pos] != b"\n":
            pos += 1
out += a[done:]
assert bytes(out) == b, "script does not rebuild FILE2"
open(os.path.join(work, "lines"), "w").write(f"{lines} {commands}\n")
PY
read -r lines commands < "$work/lines"
changed=$(cat "$work/changed")
size=$(stat -c %s "$work/script")
limit=$((2 * changed + lines))
echo "pair: 10000000 bytes, 1000 edits, $changed changed bytes"
echo "GNU diff -a -n: ${t_diff}s, output $diff_size bytes"
echo "diffb -n:       ${t_diffb}s, script $size bytes ($commands commands, $lines bytes of command lines)"
echo "time ratio diffb / diff: $(awk -v a="$t_diffb" -v b="$t_diff" 'BEGIN{printf "%.2f", a / b}') (target at most 2)"
echo "script size / (2 * changed + command lines): $(awk -v a="$size" -v b="$limit" 'BEGIN{printf "%.2f", a / b}') (target at most 1)"
