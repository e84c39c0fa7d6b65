# rcsconv-git: the converted archives put into the mirror tree, one after
# the other in the order of their names, so that of two histories that
# give the same file the first is taken, whatever order the conversions
# ended in.  Fills the lists of the histories carried, refused and broken.

declare -A name_of_path=()  # git path -> name under SOURCE
carried=()                  # indexes of the histories placed

place_all() {
  refused=() broken=()
  local i
  for i in "${!names[@]}"; do
    place_one "$i"
  done
}

place_one() {  # place_one N
  local n=$1 work=$scratch/work/$1 name=${names[$1]} kind=${kinds[$1]}
  local shown_name status words line
  shown_name=$(shown "$name")
  status=$(cat "$work/status" 2>/dev/null || echo 1)
  while IFS= read -r line; do
    [[ $line == *warning* ]] && note "$shown_name: $(shown "$line")"
  done < <(converter_words "$work/err")
  if [ "$status" != 0 ]; then
    words=$(converter_words "$work/err" | grep -v warning | tr '\n' ' ')
    words=${words% }
    [ -n "$words" ] || words="the converter ended with status $status"
    refuse "$n" "$shown_name: $(shown "$words")"
    return
  fi
  local archive
  archive=$(find "$work/RCS" -mindepth 1 -maxdepth 1 -type f -name '*,v' -print -quit 2>/dev/null)
  if [ -z "$archive" ]; then
    refuse "$n" "$shown_name: the converter wrote no archive"
    return
  fi
  local dir file path target
  dir=$(mirror_dir "$kind" "$name")
  file=${archive##*/}
  file=${file%,v}
  path=${dir:+$dir/}$file
  if [[ $path == *$'\n'* ]]; then
    broken+=("$shown_name: its name holds a line break, which cvs-fast-export cannot take")
    return
  fi
  if [ -n "${name_of_path[$path]+set}" ]; then
    broken+=("$shown_name: gives $(shown "$path"), which $(shown "${name_of_path[$path]}") gives already")
    return
  fi
  target=$scratch/archives/${dir:+$dir/}RCS
  mkdir -p -- "$target" && mv -- "$archive" "$target/$file,v" || {
    broken+=("$shown_name: the archive could not be put in the scratch tree")
    return
  }
  name_of_path[$path]=$name
  printf '%s\n' "$path" >"$work/path"
  printf '%s\n' "$target/$file,v" >"$work/archive"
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
