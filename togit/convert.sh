# rcsconv-git: one history converted in a work directory of its own, so
# that the conversions can run at the same time; run by xargs through
# convert_job.  SOURCE is only read: tolmach reads the history where it is,
# birrow through a link in the work directory (its archive goes beside its
# input).  Leaves in work/N: status, err (the converter's messages) and the
# archive in RCS/.

convert_job() {  # convert_job N KIND NAME
  local n=$1 kind=$2 name=$3 work=$scratch/work/$1
  local input=$source_abs/${name#./} status
  mkdir -p "$work" || return 0
  if [ "$kind" = S ]; then
    (cd "$work" && exec env -u RCSPATH -u RCSDIR -u RCSWORK ROOTDIR="$scratch/root" TMPDIR="$scratch/tmp" \
      "$tolmach" -v -Y"$scratch/convert.rc" -- "$input") >"$work/out" 2>"$work/err"
    status=$?
  else
    local link=$work/in/${name##*/}
    mkdir -p "$work/in" && ln -s -- "$input" "$link" &&
      (cd "$work/in" && exec env -u RCSPATH -u RCSDIR -u RCSWORK ROOTDIR="$scratch/root" TMPDIR="$scratch/tmp" \
        "$birrow" -Y"$scratch/convert.rc" -- "./${name##*/}") >"$work/out" 2>"$work/err"
    status=$?
    [ -d "$work/in/RCS" ] && mv -- "$work/in/RCS" "$work/RCS"
    rm -f -- "$link"
  fi
  echo "$status" >"$work/status"
}

convert_all() {
  local i
  progress_start "$found"
  for i in "${!names[@]}"; do
    printf '%s\0%s\0%s\0' "$i" "${kinds[i]}" "${names[i]}"
  done | xargs -0 -r -n 3 -P "$jobs" bash -c 'convert_job "$@"' convert_job
  progress_stop
}
