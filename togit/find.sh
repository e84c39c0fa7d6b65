# rcsconv-git: the histories of SOURCE, by their contents.  Links are not
# followed (a link may lead out of the tree); a directory that cannot be
# read is named and passed over.

find_histories() {  # fills kinds[] and names[] ("./DIR/..." under SOURCE)
  kinds=() names=()
  local record
  while IFS= read -r -d '' record; do
    kinds+=("${record:0:1}")
    names+=("${record:1}")
  done < <(cd "$source_abs" && find . -type f -print0 2>"$scratch/find.err" | LC_ALL=C sort -z | "$aux" classify)
  local line
  while IFS= read -r line; do
    note "${line#find: }"
  done <"$scratch/find.err"
  found=${#names[@]} found_sccs=0 found_pvcs=0
  local k
  for k in "${kinds[@]}"; do
    if [ "$k" = S ]; then found_sccs=$((found_sccs + 1)); else found_pvcs=$((found_pvcs + 1)); fi
  done
}

# Where a history goes in the mirror tree: DIR/SCCS/s.NAME and DIR/s.NAME
# in DIR, a PVCS archive in its own directory.  Sets mirror.
mirror_dir() {  # mirror_dir KIND NAME
  local d=${2%/*}
  if [ "$1" = S ] && [ "${d##*/}" = SCCS ] && [ "$d" != . ]; then
    d=${d%/*}
  fi
  d=${d#.}
  mirror=${d#/}
}
