# rcsconv-git: the git side of the check.  Every branch's history is read
# once (git log --raw, the blob of every path each commit wrote, with the
# commit's author and time); the records each history expects must all be
# found there (rcsconv-git-aux check-reached).

# The records of what reached git: "AUTHOR\1TIME\1BLOB BRANCH PATH" for
# every blob a commit on BRANCH wrote, with the commit's author and time.
git_records() {
  git -C "$gitdir_abs" for-each-ref --format='%(refname:lstrip=2)' refs/heads |
    tr '\n' '\0' |
    xargs -0 -r -P "$jobs" -I{} sh -c 'git -C "$1" log --format=%x01%an%x01%at --raw -z --no-renames --no-abbrev "refs/heads/$2" -- |
      "$3" raw-records "$2" >"$4/reached.$$"' check "$gitdir_abs" {} "$aux" "$scratch/verify" ||
    fatal "git log failed"
  cat "$scratch"/verify/reached.* 2>/dev/null | LC_ALL=C sort -z -u
  rm -f "$scratch"/verify/reached.*
}

# master's tip: "BLOB PATH" records, sorted.
master_records() {
  git -C "$gitdir_abs" rev-parse -q --verify refs/heads/master >/dev/null || return 0
  tree_records refs/heads/master
}

# The files of that name of every history carried, one after the other.
verify_files() {  # verify_files NAME
  local n
  for n in "${carried[@]}"; do
    printf '%s\0' "$scratch/verify/$n/$1"
  done | xargs -0 -r cat 2>/dev/null
  return 0
}

# Gathers each history's result: a fault of its own check, a record that
# git lacks, or a head that is not master's.  Sets deltas_verified.
check_all() {
  deltas_verified=0
  git_records >"$scratch/reached"
  master_records >"$scratch/master"
  local n
  verify_files expected | LC_ALL=C sort -z -u >"$scratch/expected"
  verify_files heads | LC_ALL=C sort -z -u >"$scratch/heads"
  declare -A missing_of=() elsewhen_of=() wrong_head=()
  local record path
  "$aux" check-reached "$window" "$scratch/expected" "$scratch/reached" >"$scratch/lacking" ||
    fatal "the records of the check could not be compared"
  local kind
  while IFS= read -r -d '' record; do
    kind=${record%% *} record=${record#* }
    path=${record#* * }
    local branch=${record#* }
    if [ "$kind" = M ]; then
      missing_of[$path]+="${record%% *} ${branch%% *}"$'\n'
    else
      elsewhen_of[$path]+="${record%% *} ${branch%% *}"$'\n'
    fi
  done <"$scratch/lacking"
  while IFS= read -r -d '' record; do
    wrong_head[${record#* }]=1
  done < <(LC_ALL=C comm -z -23 "$scratch/heads" "$scratch/master")
  for n in "${carried[@]}"; do
    check_one "$n"
  done
}

# " on BRANCH: REV..." for the "BLOB BRANCH" lines given, from the
# history's revisions file.
revisions_on() {  # revisions_on LINES VERIFY_DIR
  local blob branch line text=''
  declare -A on=()
  while read -r blob branch; do
    [ -n "$blob" ] || continue
    while read -r line; do
      [[ $line == "$blob $branch "* ]] && on[$branch]+=" ${line##* }"
    done <"$2/revisions"
  done <<<"$1"
  for branch in "${!on[@]}"; do
    text+="${text:+;} on $branch:${on[$branch]}"
  done
  printf '%s' "$text"
}

check_one() {  # check_one N
  local n=$1 v=$scratch/verify/$1 shown_name path=${path_of[$1]} line count=0
  shown_into shown_name "${names[n]}"
  if [ -s "$v/fault" ]; then
    local faults
    faults=$(wc -l <"$v/fault")
    broken+=("$shown_name: $(head -n 1 "$v/fault")")
    [ "$faults" -gt 1 ] && broken[-1]+=" (and $((faults - 1)) more)"
    return
  fi
  if [ -n "${missing_of[$path]+set}" ]; then
    broken+=("$shown_name: revisions not found in git:$(revisions_on "${missing_of[$path]}" "$v")")
    return
  fi
  if [ -n "${elsewhen_of[$path]+set}" ]; then
    broken+=("$shown_name: revisions in git under another author or time:$(revisions_on "${elsewhen_of[$path]}" "$v")")
    return
  fi
  if [ -n "${wrong_head[$path]+set}" ]; then
    broken+=("$shown_name: master's $(shown "$path") is not the trunk's newest revision")
    return
  fi
  read -r count <"$v/count" 2>/dev/null
  deltas_verified=$((deltas_verified + count))
}
