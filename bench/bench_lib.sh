# Sourced by the benchmark scripts: what several of them need.

# The directory of the CSSC programs: $CSSC_DIR when set, else where the
# Debian package put them, else the directory of a `get' on the PATH that
# has CSSC's prs beside it.  Prints nothing when none is found.
find_cssc() {
  local dir
  for dir in "${CSSC_DIR:-}" "$(dpkg -L cssc 2>/dev/null | sed -n 's|/get$||p' | head -1)" \
             "$(dirname "$(command -v get 2>/dev/null || echo .)")"; do
    if [ -n "$dir" ] && [ -x "$dir/get" ] && [ -x "$dir/prs" ] && [ -x "$dir/admin" ]; then
      echo "$dir"
      return
    fi
  done
}

now() { date +%s.%N; }

# The smallest of its arguments.
best() { printf '%s\n' "$@" | sort -g | head -1; }

# Configures BUILD_DIR (optimised, benchmarks on, no tests) and builds the
# targets named after it.
build_targets() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRCS_BENCH=ON -DRCS_TESTS=OFF >/dev/null
  cmake --build "$dir" -j"${JOBS:-4}" --target "$@" >/dev/null
}

# Checks the texts TEXTS/1.1 .. TEXTS/1.N in one by one as big.txt in the
# directory WORK, one ci run each, as a user who kept full texts would, and
# prints the seconds it took.
check_in_one_by_one() {
  local texts=$1 work=$2 revisions=$3 r start end
  start=$(now)
  (
    cd "$work"
    for ((r = 1; r <= revisions; r++)); do
      cp "$texts/1.$r" big.txt
      chmod u+w big.txt
      if [ "$r" = 1 ]; then
        ci -q -f -l -r1.1 -t-"benchmark text" -m"revision 1" big.txt
      else
        ci -q -f -l -r"1.$r" -m"revision $r" big.txt
      fi
    done
  )
  end=$(now)
  echo "$end - $start" | bc -l
}
