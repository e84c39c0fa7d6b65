# rcsconv-git: the command line.

usage_line="Usage: $prog [--tz ZONE] [--jobs N] [--keep DIR] SOURCE GITDIR"

usage_error() {  # usage_error TEXT: the fault and the usage line; exit 2
  printf '%s: %s\n%s\n' "$prog" "$1" "$usage_line" >&2
  exit 2
}

show_help() {
  cat <<HELP
$usage_line
Converts a tree of SCCS histories and PVCS archives (SOURCE, only read)
into a new git repository (GITDIR), and checks that every revision arrived.
  --tz ZONE    the zone the histories' times were made in (default: TZ)
  --jobs N     conversions and checks run at a time (default: the cores)
  --keep DIR   keep the converted archives and the work files in DIR
  --help       this text
  --version    the version
HELP
}

# A zone the C library knows: a name of the zone database or a POSIX rule
# (a name of three letters or more and an offset).  Anything else would be
# taken as UTC without a word.
known_zone() {  # known_zone ZONE
  local z=${1#:}
  [ -z "$z" ] && return 0
  case $z in
    /*) [ -f "$z" ] ;;
    *..*) return 1 ;;
    *) [ -f "/usr/share/zoneinfo/$z" ] || [[ $z =~ ^([A-Za-z]{3,}|\<[^>]+\>)[-+]?[0-9] ]] ;;
  esac
}

parse_options() {  # parse_options ARG...: sets zone, jobs, keep, source, gitdir
  zone=${TZ-} zone_set=${TZ+set} jobs='' keep=''
  local args=()
  while [ $# -gt 0 ]; do
    case $1 in
      --tz|--jobs|--keep)
        [ $# -ge 2 ] || usage_error "option $1 needs a value"
        set_option "$1" "$2"; shift 2 ;;
      --tz=*|--jobs=*|--keep=*) set_option "${1%%=*}" "${1#*=}"; shift ;;
      --help) show_help; exit 0 ;;
      --version) "$aux" version; exit ;;
      --) shift; args+=("$@"); break ;;
      -?*) usage_error "unknown option \"$1\"" ;;
      *) args+=("$1"); shift ;;
    esac
  done
  [ ${#args[@]} -eq 2 ] || usage_error "give SOURCE and GITDIR"
  source_dir=${args[0]} gitdir=${args[1]}
  [ -n "$jobs" ] || jobs=$(nproc 2>/dev/null || echo 2)
  known_zone "$zone" || usage_error "unknown time zone \"$zone\""
}

set_option() {  # set_option NAME VALUE
  case $1 in
    --tz) zone=$2 zone_set=set ;;
    --jobs)
      [[ $2 =~ ^[1-9][0-9]{0,3}$ ]] || usage_error "--jobs takes a number from 1 to 9999, not \"$2\""
      jobs=$2 ;;
    --keep) [ -n "$2" ] || usage_error "--keep needs a directory"; keep=$2 ;;
  esac
}
