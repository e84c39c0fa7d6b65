# rcsconv-git: the programs it runs, each found or named with its package.

need_tool() {  # need_tool PROGRAM PACKAGE
  command -v "$1" >/dev/null 2>&1 && return 0
  printf '%s: %s is not installed (Debian package %s)\n' "$prog" "$1" "$2" >&2
  exit 2
}

own_tool() {  # own_tool PATH: one of this product's programs
  [ -x "$1" ] && return 0
  printf '%s: %s is missing: reinstall this product (Debian package rcsconv)\n' "$prog" "$1" >&2
  exit 2
}

# CSSC's get and prs, which check every SCCS delta; not needed when there
# are none, and only recommended: without them the SCCS histories are
# checked against the archives written.  Sets cssc_get and cssc_prs.
find_cssc() {
  cssc_get='' cssc_prs=''
  local d dirs=()
  [ -n "${RCSCONV_CSSC_DIR-}" ] && dirs+=("$RCSCONV_CSSC_DIR")
  d=$(command -v get 2>/dev/null) && dirs+=("${d%/*}")
  dirs+=(/usr/lib/*/cssc /usr/lib/cssc /usr/libexec/cssc)
  for d in "${dirs[@]}"; do
    if [ -x "$d/get" ] && [ -x "$d/prs" ] && [[ $("$d/get" -V 2>&1) == *CSSC* ]]; then
      cssc_get=$d/get cssc_prs=$d/prs
      return 0
    fi
  done
  return 1
}

check_tools() {
  own_tool "$tolmach"; own_tool "$birrow"; own_tool "$diffb"; own_tool "$aux"
  need_tool git git
  need_tool cvs-fast-export cvs-fast-export
  need_tool co rcs
  need_tool diff diffutils
  find_cssc || true
}
