# rcsconv-git: the run.

main() {
  parse_options "$@"
  check_tools
  check_places
  # Only this run's settings: the user's archive paths and the system-wide
  # rcs.rc stay out of the conversion, and git works in GITDIR alone.
  unset RCSPATH RCSDIR RCSWORK GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY \
    GIT_ALTERNATE_OBJECT_DIRECTORIES GIT_NAMESPACE GIT_COMMON_DIR GIT_PREFIX
  if [ "$zone_set" = set ]; then export TZ="$zone"; else unset TZ; fi
  export LC_ALL=C
  gitdir_made=no carrying=no
  # A run that ends while git is being written leaves GITDIR as it was.
  trap 'progress_stop; [ "$carrying" = yes ] && undo_gitdir; remove_scratch' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  make_scratch
  export scratch source_abs gitdir_abs tolmach birrow aux cssc_get cssc_prs
  export -f convert_job verify_job verify_history verify_sccs

  find_histories
  convert_all
  place_all
  carry
  if [ "$test_hooks" = yes ] && [ -n "${RCSCONV_GIT_TEST_HOOK-}" ]; then
    (cd "$scratch" && sh -c "$RCSCONV_GIT_TEST_HOOK")
  fi
  verify_all
  check_labels
  check_all
  summary "$((${#carried[@]}))" "$deltas_verified"
}

main "$@"
