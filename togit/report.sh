# rcsconv-git: messages, the progress line and the summary.  Every message
# names the history it is about, by its name under SOURCE.

note() {  # note TEXT: a message of its own line
  progress_clear
  printf '%s: %s\n' "$prog" "$1" >&2
}

fatal() {  # fatal TEXT: the run cannot go on
  note "$1"
  exit 2
}

# The progress line, on a terminal only: a background loop counts the
# histories whose conversion and check have ended.
progress_pid=''
progress_start() {  # progress_start TOTAL
  [ -t 2 ] || return 0
  local total=$1
  (
    trap 'exit 0' TERM
    while :; do
      local c v
      c=$(count_files "$scratch"/work/*/status)
      v=$(count_files "$scratch"/verify/*/done)
      printf '\r\033[K%s: %d of %d histories converted, %d verified' "$prog" "$c" "$total" "$v" >&2
      sleep 0.5
    done
  ) &
  progress_pid=$!
}

count_files() {  # count_files GLOB...: how many of the names exist
  local n=0 f
  for f; do [ -e "$f" ] && n=$((n + 1)); done
  echo "$n"
}

progress_stop() {
  [ -n "$progress_pid" ] || return 0
  kill "$progress_pid" 2>/dev/null
  wait "$progress_pid" 2>/dev/null
  progress_pid=''
  printf '\r\033[K' >&2
}

progress_clear() {
  [ -t 2 ] && printf '\r\033[K' >&2
  return 0
}

# The converter's own words about a history: its messages without the
# progress notes of -v, into the arrays warnings and errors.
converter_words() {  # converter_words FILE
  warnings=() errors=()
  local line
  [ -s "$1" ] || return 0
  while IFS= read -r line; do
    case $line in
      'input file is '* | 'output file is '* | 'Creating directory '* | 'SCCS revision '*) ;;
      *warning*) warnings+=("$line") ;;
      *) errors+=("$line") ;;
    esac
  done <"$1"
}

# "1 history", "2 histories".
histories() {  # histories N
  if [ "$1" = 1 ]; then printf '1 history'; else printf '%d histories' "$1"; fi
}

summary() {  # summary CARRIED VERIFIED: to standard output; the exit status
  local carried=$1 verified=$2
  printf '%s: %s found in %s (%d SCCS, %d PVCS)\n' "$prog" "$(histories "$found")" "$source_dir" \
    "$found_sccs" "$found_pvcs"
  printf '%s: %d carried into %s, %d deltas verified\n' "$prog" "$carried" "$gitdir" "$verified"
  [ -z "$cssc_get" ] && [ "$found_sccs" -gt 0 ] &&
    printf '%s: CSSC is not installed: SCCS deltas checked against the archives written only\n' "$prog"
  if [ ${#refused[@]} -gt 0 ]; then
    printf '%s: %s refused by the converters:\n' "$prog" "$(histories ${#refused[@]})"
    printf '  %s\n' "${refused[@]}"
  fi
  if [ ${#broken[@]} -gt 0 ]; then
    printf '%s: %s did not arrive whole:\n' "$prog" "$(histories ${#broken[@]})"
    printf '  %s\n' "${broken[@]}"
    return 1
  fi
  printf '%s: every history that could be read arrived whole\n' "$prog"
  return 0
}

shown() {  # shown NAME: a name safe for the terminal (control bytes quoted)
  if [[ $1 == *[[:cntrl:]]* ]]; then printf '%q' "$1"; else printf '%s' "$1"; fi
}

shown_into() {  # shown_into VAR NAME: the same into a variable, with no subshell
  if [[ $2 == *[[:cntrl:]]* ]]; then printf -v "$1" '%q' "$2"; else printf -v "$1" '%s' "$2"; fi
}
