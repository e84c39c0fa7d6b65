# rcsconv-git: SOURCE, GITDIR and the private scratch tree.

empty_or_absent() {  # empty_or_absent DIR
  [ ! -e "$1" ] && [ ! -L "$1" ] && return 0
  [ -d "$1" ] && [ ! -L "$1" ] || return 1
  [ -z "$(find "$1" -mindepth 1 -maxdepth 1 -print -quit 2>/dev/null)" ]
}

absolute() {  # absolute PATH: the path with its links resolved, made absolute
  realpath -m -- "$1"
}

inside() {  # inside PATH DIR: PATH is DIR or below it (both absolute)
  [ "$1" = "$2" ] || [[ $1 == "${2%/}"/* ]]
}

check_places() {  # sets source_abs, gitdir_abs
  [ -d "$source_dir" ] || usage_error "$source_dir: no such directory"
  [ -r "$source_dir" ] && [ -x "$source_dir" ] || usage_error "$source_dir: cannot be read"
  source_abs=$(absolute "$source_dir")
  gitdir_abs=$(absolute "$gitdir")
  empty_or_absent "$gitdir" || usage_error "$gitdir exists and is not empty: give a new or empty directory"
  ! inside "$gitdir_abs" "$source_abs" || usage_error "$gitdir is inside SOURCE, which is only read"
  if [ -n "$keep" ]; then
    empty_or_absent "$keep" || usage_error "$keep exists and is not empty: give a new or empty directory"
    ! inside "$(absolute "$keep")" "$source_abs" || usage_error "$keep is inside SOURCE, which is only read"
    ! inside "$(absolute "$keep")" "$gitdir_abs" || usage_error "$keep is inside GITDIR"
  fi
}

# The scratch tree: made by mktemp (private to the user), or the --keep
# directory made private.
make_scratch() {  # sets scratch
  if [ -n "$keep" ]; then
    mkdir -p -m 700 -- "$keep" && chmod 700 -- "$keep" || exit 2
    scratch=$(absolute "$keep")
  else
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/rcsconv-git.XXXXXXXX") || exit 2
  fi
  if inside "$scratch" "$source_abs"; then
    printf '%s: the scratch directory %s would be inside SOURCE: set TMPDIR elsewhere\n' "$prog" "$scratch" >&2
    [ -n "$keep" ] || rm -rf -- "$scratch"
    exit 2
  fi
  mkdir -p "$scratch"/{work,archives,verify,tmp,root}
  printf 'rcspath = RCS/%%f,v\nrcscompat\ndiffbpath = %s\n' "$diffb" >"$scratch/convert.rc"
}

remove_scratch() {
  [ -n "${scratch-}" ] && [ -z "$keep" ] && rm -rf -- "$scratch"
  return 0
}

# GITDIR back as it was, when the carrying failed or was interrupted.
undo_gitdir() {
  if [ "$gitdir_made" = yes ]; then
    rm -rf -- "$gitdir_abs"
  elif [ -d "$gitdir_abs" ]; then
    find "$gitdir_abs" -mindepth 1 -maxdepth 1 -exec rm -rf -- {} +
  fi
}
