# The real tools the program tests compare with.  The CSSC tools (admin,
# get, delta, prs) live outside PATH, in a directory of their own: CSSC_DIR
# when given, else where the Debian package put them, else the usual
# places.  A tool that is missing makes the tests that need it skip, with
# the reason, instead of failing.
set(CSSC_DIR "" CACHE PATH "Directory of the CSSC tools admin, get, delta and prs")
if(NOT CSSC_DIR)
  set(cssc_hints "")
  find_program(DPKG_QUERY dpkg-query)
  if(DPKG_QUERY)
    execute_process(COMMAND ${DPKG_QUERY} -L cssc OUTPUT_VARIABLE cssc_files ERROR_QUIET)
    string(REGEX MATCH "[^\n]*/cssc/get\n" cssc_get "${cssc_files}")
    if(cssc_get)
      string(STRIP "${cssc_get}" cssc_get)
      get_filename_component(cssc_hints ${cssc_get} DIRECTORY)
    endif()
  endif()
  find_program(CSSC_GET get NO_DEFAULT_PATH
    PATHS ${cssc_hints}
          /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cssc /usr/lib/cssc /usr/libexec/cssc
          /usr/local/lib/cssc /usr/local/libexec/cssc /opt/cssc/bin)
  if(CSSC_GET)
    get_filename_component(dir ${CSSC_GET} DIRECTORY)
    set(CSSC_DIR ${dir} CACHE PATH "Directory of the CSSC tools admin, get, delta and prs" FORCE)
  endif()
endif()
if(CSSC_DIR)
  message(STATUS "CSSC tools: ${CSSC_DIR}")
else()
  message(STATUS "CSSC tools: not found (install cssc or set CSSC_DIR); the tests that need them skip")
endif()
