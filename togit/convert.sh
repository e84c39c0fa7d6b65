# rcsconv-git: one history converted in a work directory of its own, so
# that the conversions can run at the same time; run by xargs through
# convert_job.  SOURCE is only read: the converter reads the history where
# it is and writes the archive to RCS/ under the work directory (rcspath
# RCS/%f,v holds no directory code, so it is taken from the current
# directory).  Leaves in work/N: status, err (the converter's messages)
# and the archive in RCS/.

convert_job() {  # convert_job N KIND NAME
  local n=$1 kind=$2 name=$3 work=$scratch/work/$1
  local input=$source_abs/${name#./} run=("$tolmach" -v)
  mkdir -p "$work" || return 0
  [ "$kind" = S ] || run=("$birrow")
  (cd "$work" && exec env -u RCSPATH -u RCSDIR -u RCSWORK ROOTDIR="$scratch/root" TMPDIR="$scratch/tmp" \
    "${run[@]}" -Y"$scratch/convert.rc" -- "$input") >"$work/out" 2>"$work/err"
  echo "$?" >"$work/status"
}

convert_all() {
  local i
  progress_start "$found"
  for i in "${!names[@]}"; do
    printf '%s\0%s\0%s\0' "$i" "${kinds[i]}" "${names[i]}"
  done | xargs -0 -r -n 3 -P "$jobs" bash -c 'convert_job "$@"' convert_job
  progress_stop
}
