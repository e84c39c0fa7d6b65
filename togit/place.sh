# rcsconv-git: the converted archives put into the mirror tree, one after
# the other in the order of their names, so that of two histories that
# give the same file the first is taken, whatever order the conversions
# ended in.  Fills the lists of the histories carried, refused and broken.

declare -A name_of_path=()  # git path -> name under SOURCE
carried=()                  # indexes of the histories placed
path_of=() archive_of=()    # of each: its path in git, its archive
converted_at=()             # where its converter left the archive

place_all() {
  refused=() broken=()
  local i
  for i in "${!names[@]}"; do
    place_one "$i"
  done
  # The moves, all at once: the directories first.
  for i in "${carried[@]}"; do
    printf '%s\0' "${archive_of[i]%/*}"
  done | LC_ALL=C sort -z -u | xargs -0 -r mkdir -p -- &&
    for i in "${carried[@]}"; do
      printf '%s\0%s\0' "${converted_at[i]}" "${archive_of[i]}"
    done | "$aux" move-all || fatal "the archives could not be put in the scratch tree"
}

place_one() {  # place_one N
  local n=$1 work=$scratch/work/$1 name=${names[$1]} kind=${kinds[$1]}
  local shown_name status='' line
  shown_into shown_name "$name"
  read -r status <"$work/status" 2>/dev/null || status=1
  converter_words "$work/err"
  for line in "${warnings[@]}"; do
    shown_into line "$line"
    note "$shown_name: $line"
  done
  if [ "$status" != 0 ]; then
    local words="${errors[*]}"
    [ -n "$words" ] || words="the converter ended with status $status"
    shown_into words "$words"
    refuse "$n" "$shown_name: $words"
    return
  fi
  local archives=("$work"/RCS/*,v)
  if [ ! -f "${archives[0]}" ]; then
    refuse "$n" "$shown_name: the converter wrote no archive"
    return
  fi
  local mirror file path target shown_path
  mirror_dir "$kind" "$name"
  file=${archives[0]##*/}
  file=${file%,v}
  path=${mirror:+$mirror/}$file
  shown_into shown_path "$path"
  if [[ $path == *$'\n'* ]]; then
    broken+=("$shown_name: its name holds a line break, which cvs-fast-export cannot take")
    return
  fi
  if [ -n "${name_of_path[$path]+set}" ]; then
    broken+=("$shown_name: gives $shown_path, which $(shown "${name_of_path[$path]}") gives already")
    return
  fi
  target=$scratch/archives/${mirror:+$mirror/}RCS
  name_of_path[$path]=$name
  converted_at[n]=${archives[0]}
  path_of[n]=$path
  archive_of[n]=$target/$file,v
  carried+=("$n")
}

# A history the converter refused: with CSSC at hand, one that CSSC reads
# is a history that could be read and did not arrive.
refuse() {  # refuse N TEXT
  local n=$1 text=$2
  if [ "${kinds[n]}" = S ] && [ -n "$cssc_get" ] &&
    "$cssc_get" -s -k -p "$source_abs/${names[n]#./}" >/dev/null 2>&1; then
    broken+=("$text (CSSC reads it)")
  else
    refused+=("$text")
  fi
}
