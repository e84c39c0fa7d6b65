# rcsconv-git: the archives carried into git by cvs-fast-export and git
# fast-import.
#
# cvs-fast-export takes no date before 1982-01-01 (its clock starts
# there).  When an archive has an older one, every date of every archive
# is moved by the same whole number of days past that epoch in copies of
# the archives, and every time of the fast-import stream is moved back by
# exactly as many seconds on its way to git, by a filter that passes the
# stream's data blocks by their counts: the instants that arrive are the
# archives' own, and the order and spacing of all of them, which
# cvs-fast-export groups changes by, are unchanged.

# cvs-fast-export makes one commit of the changes of one author and one log
# within this many seconds, and gives it one time from among theirs.
window=300

# The archives to export, "./DIR/RCS/NAME,v" under the scratch tree.
archive_names() {  # archive_names: NUL-ended, of the histories still carried
  local n
  for n in "${carried[@]}"; do
    printf './%s\0' "${archive_of[n]#"$scratch/archives/"}"
  done
}

# Leaves out the archives with dates before 1970, which git cannot hold,
# and sets shift_days.
plan_shift() {
  local rejects=$scratch/before-1970
  shift_days=$(cd "$scratch/archives" && archive_names | "$aux" shift-days "$rejects") ||
    fatal "the archives written could not be read"
  [ -s "$rejects" ] || return 0
  local -A early=()
  local a n kept=()
  while IFS= read -r -d '' a; do early[$a]=1; done <"$rejects"
  for n in "${carried[@]}"; do
    a=${archive_of[n]}
    if [ -n "${early[./${a#"$scratch/archives/"}]+set}" ]; then
      broken+=("$(shown "${names[n]}"): has dates before 1970, which git cannot hold")
    else
      kept+=("$n")
    fi
  done
  carried=("${kept[@]}")
}

# The copies with the dates moved, in the tree "shifted".
shift_archives() {
  (cd "$scratch/archives" && find . -type d -print0) | (cd "$scratch" && mkdir -p shifted &&
    cd shifted && xargs -0 -r mkdir -p --) || fatal "the scratch tree could not be written"
  (cd "$scratch/archives" && archive_names) |
    xargs -0 -r -n 64 -P "$jobs" "$aux" shift-archives "$shift_days" "$scratch/archives" "$scratch/shifted" ||
    fatal "the archives could not be copied with their dates moved"
}

carry() {
  plan_shift
  local root=$scratch/archives
  if [ "$shift_days" -gt 0 ]; then
    shift_archives
    root=$scratch/shifted
  fi
  if [ -e "$gitdir_abs" ]; then gitdir_made=no; else gitdir_made=yes; fi
  carrying=yes
  git init -q -b master -- "$gitdir_abs" >"$scratch/init.err" 2>&1 || fatal "git init: $(cat "$scratch/init.err")"
  [ ${#carried[@]} -gt 0 ] || { carrying=no; return 0; }
  [ -t 2 ] && printf '\r\033[K%s: carrying %d histories into git' "$prog" "${#carried[@]}" >&2
  local seconds=$((-shift_days * 86400))
  # -s .: the "./" of every name goes, and no more (by default the longest
  # prefix common to all the names would go too).
  (cd "$root" && archive_names | tr '\0' '\n' | cvs-fast-export -s . -w "$window" 2>"$scratch/export.err") |
    "$aux" shift-stream "$seconds" 2>"$scratch/shift.err" |
    git -C "$gitdir_abs" fast-import --quiet >"$scratch/import.out" 2>"$scratch/import.err"
  local status=("${PIPESTATUS[@]}")
  if [ "${status[0]}" != 0 ] || [ "${status[1]}" != 0 ] || [ "${status[2]}" != 0 ]; then
    local why
    why=$(tail -n 3 "$scratch/export.err" "$scratch/shift.err" "$scratch/import.err" 2>/dev/null | grep -v '^==>' | grep .)
    note "nothing was carried into git: $(shown "$why")"
    exit 1
  fi
  carrying=no
  [ -t 2 ] && printf '\r\033[K' >&2
  git -C "$gitdir_abs" symbolic-ref HEAD refs/heads/master &&
    if git -C "$gitdir_abs" rev-parse -q --verify refs/heads/master >/dev/null; then
      git -C "$gitdir_abs" reset -q --hard master
    fi || { note "git could not check out master in $(shown "$gitdir")"; exit 1; }
}
