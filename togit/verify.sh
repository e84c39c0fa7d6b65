# rcsconv-git: what arrived, checked before the run says yes.  For each
# history (verify_job, run by xargs): every revision of the archive written
# (co -ko -p), and with CSSC every SCCS delta (get -k -p), which must give
# the text of the revision it became.  The texts' blob names then must be
# found at the file's path on the revision's branch in git, written by a
# commit of the revision's author and time, the head's at master's tip,
# each label's on its tag.  Leaves in verify/N: expected ("AUTHOR\1TIME\1
# BLOB BRANCH PATH" records), heads ("BLOB PATH"), labels ("BLOB TAG
# PATH"), revisions (text lines "BLOB BRANCH REV"), count, fault, done.

verify_job() {  # verify_job N KIND NAME ARCHIVE PATH
  local v=$scratch/verify/$1
  mkdir -p "$v" || return 0
  verify_history "$@" >"$v/fault.tmp" 2>&1
  [ -s "$v/fault.tmp" ] && mv "$v/fault.tmp" "$v/fault"
  rm -f "$v/fault.tmp" "$v"/text.*
  : >"$v/done"
}

verify_history() {  # verify_history N KIND NAME ARCHIVE PATH: faults to standard output
  local n=$1 kind=$2 name=$3 archive=$4 path=$5 v=$scratch/verify/$1
  local key a b head='' i=0
  local revs=() branches=() files=() label_names=() label_revs=()
  "$aux" outline "$archive" >"$v/outline" || return 0
  local c d instants=() authors=()
  while read -r key a b c d; do
    case $key in
      head) head=$a ;;
      rev)
        revs+=("$a") branches+=("$b") instants+=("$c") authors+=("$d")
        co -q -ko -p"$a" "$archive" >"$v/text.$i" 2>"$v/co.err" ||
          echo "co -p$a: $(head -n 1 "$v/co.err")"
        files+=("$v/text.$i") i=$((i + 1)) ;;
      label) label_names+=("$a") label_revs+=("$b") ;;
    esac
  done <"$v/outline"
  [ ${#revs[@]} -gt 0 ] || { echo "no revision in the archive"; return 0; }
  local blobs=() blob
  mapfile -t blobs < <(git -C "$gitdir_abs" hash-object --no-filters -- "${files[@]}")
  [ ${#blobs[@]} -eq ${#revs[@]} ] || { echo "git hash-object failed"; return 0; }
  declare -A blob_of=()
  : >"$v/expected" >"$v/revisions"
  for i in "${!revs[@]}"; do
    blob_of[${revs[i]}]=${blobs[i]}
    if [ "${branches[i]}" = - ]; then
      echo "revision ${revs[i]} is on a branch that has no name"
      continue
    fi
    printf '%s\1%s\1%s %s %s\0' "${authors[i]}" "${instants[i]}" "${blobs[i]}" "${branches[i]}" "$path" \
      >>"$v/expected"
    printf '%s %s %s\n' "${blobs[i]}" "${branches[i]}" "${revs[i]}" >>"$v/revisions"
  done
  printf '%s %s\0' "${blob_of[$head]-none}" "$path" >"$v/heads"
  : >"$v/labels"
  for i in "${!label_names[@]}"; do
    blob=${blob_of[${label_revs[i]}]-}
    [ -n "$blob" ] && printf '%s %s %s\0' "$blob" "${label_names[i]}" "$path" >>"$v/labels"
  done
  local count=${#revs[@]}
  if [ "$kind" = S ] && [ -n "$cssc_get" ]; then
    count=$(verify_sccs "$n" "$name" "$v" blob_of) || return 0
  fi
  echo "$count" >"$v/count"
}

# Every delta of the SCCS history that get gives, against the revision it
# became (tolmach -v names it when the numbers change).  Prints the count
# of deltas checked; faults to standard error, and then status 1.
verify_sccs() {  # verify_sccs N NAME DIR BLOB_OF
  local n=$1 input=$source_abs/${2#./} v=$3
  local -n blobs_of=$4
  declare -A rev_of=()
  local line sid rev kind sids=() files=() i=0 faults=0
  while IFS= read -r line; do
    [[ $line =~ ^SCCS\ revision\ ([0-9.]+)\ becomes\ RCS\ revision\ ([0-9.]+)$ ]] &&
      rev_of[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
  done <"$scratch/work/$n/err"
  while read -r kind sid; do
    [ "$kind" = D ] || continue
    sids+=("$sid")
    "$cssc_get" -s -k -p -r"$sid" "$input" >"$v/text.g$i" 2>"$v/get.err" || {
      echo "get -r$sid: $(head -n 1 "$v/get.err")" >&2
      faults=1
    }
    files+=("$v/text.g$i") i=$((i + 1))
  done < <("$cssc_prs" -e -d':DT: :I:' "$input" 2>/dev/null)
  [ ${#sids[@]} -gt 0 ] || { echo "prs lists no delta" >&2; return 1; }
  local got=()
  mapfile -t got < <(git -C "$gitdir_abs" hash-object --no-filters -- "${files[@]}")
  for i in "${!sids[@]}"; do
    sid=${sids[i]} rev=${rev_of[${sids[i]}]-${sids[i]}}
    if [ "${got[i]-}" != "${blobs_of[$rev]-}" ]; then
      echo "SCCS delta $sid: get gives another text than the archive's revision $rev" >&2
      faults=1
    fi
  done
  [ "$faults" = 0 ] || return 1
  echo "${#sids[@]}"
}

verify_all() {
  local n
  progress_start "$found"
  for n in "${carried[@]}"; do
    printf '%s\0%s\0%s\0%s\0%s\0' "$n" "${kinds[n]}" "${names[n]}" "${archive_of[n]}" "${path_of[n]}"
  done | xargs -0 -r -n 5 -P "$jobs" bash -c 'verify_job "$@"' verify_job
  progress_stop
}
