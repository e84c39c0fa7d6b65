# rcsconv-git: labels.  cvs-fast-export makes a label that every file
# carries, at revisions of one change, a tag.  A label that only some files
# carry (or that no one change holds) it makes a branch of the label's name
# with one commit, "Synthetic commit for incomplete tag NAME", whose tree
# holds exactly the labelled revisions of the files that carry it; that
# commit is what the label names, so it becomes the tag of that name and
# the branch goes.  Every label is checked on its tag.

check_labels() {
  local n record
  declare -A label_files=()  # tag -> "BLOB PATH" lines (no carried path has a line break)
  declare -A label_history=()  # tag -> a history carrying it
  for n in "${carried[@]}"; do
    while IFS= read -r -d '' record; do
      local tag=${record#* }
      tag=${tag%% *}
      label_files[$tag]+="${record%% *} ${record#* * }"$'\n'
      label_history[$tag]=$n
    done <"$scratch/verify/$n/labels"
  done
  local tag
  for tag in "${!label_files[@]}"; do
    check_label "$tag"
  done
}

check_label() {  # check_label TAG
  local tag=$1 g=("git" "-C" "$gitdir_abs")
  local want=$scratch/label.want have=$scratch/label.have
  printf '%s' "${label_files[$tag]}" | tr '\n' '\0' | LC_ALL=C sort -z -u >"$want"
  if "${g[@]}" rev-parse -q --verify "refs/tags/$tag^{commit}" >/dev/null; then
    tree_records "refs/tags/$tag" >"$have"
    [ -z "$(LC_ALL=C comm -z -23 "$want" "$have" | tr -d '\0')" ] ||
      label_fault "$tag" "the tag $tag lacks revisions the label names"
    return
  fi
  local tip
  if tip=$("${g[@]}" rev-parse -q --verify "refs/heads/$tag^{commit}") &&
    [ "$("${g[@]}" log -1 --format=%B "$tip")" = "Synthetic commit for incomplete tag $tag" ]; then
    tree_records "$tip" | LC_ALL=C grep -z -v ' \.gitignore$' >"$have"
    if cmp -s "$want" "$have"; then
      "${g[@]}" update-ref "refs/tags/$tag" "$tip" && "${g[@]}" update-ref -d "refs/heads/$tag" "$tip"
    else
      note "label $tag is on some files only and stays the branch $tag: its commit holds other revisions too"
    fi
    return
  fi
  label_fault "$tag" "the label $tag is not in git"
}

tree_records() {  # tree_records COMMIT: "BLOB PATH" of every file, sorted
  local record
  git -C "$gitdir_abs" ls-tree -r -z --full-tree "$1" |
    while IFS= read -r -d '' record; do
      local meta=${record%%$'\t'*}
      printf '%s %s\0' "${meta##* }" "${record#*$'\t'}"
    done | LC_ALL=C sort -z
}

label_fault() {  # label_fault TAG TEXT: the fault goes with a history that carries it
  local n=${label_history[$1]}
  printf '%s\n' "$2" >>"$scratch/verify/$n/fault"
}
