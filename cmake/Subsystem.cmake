include(GNUInstallDirs)

# One library per subsystem folder.  In a folder:
#   NAME.cc / NAME.h       library modules (globbed)
#   NAME_test.cc           GoogleTest unit or program tests (globbed)
#   NAME_main.cc           program entry points (named in rcs_program)
#   NAME_fuzz.cc           libFuzzer targets (built by fuzz/, not here)
#   testing/               the folder's own test helpers and fixture makers
#   testdata/              fixture files (TESTDATA_DIR), where a folder has them
# Every test program links rcs_testing, the shared support in testing/;
# TEST_DEPS adds what a folder's tests need beyond it (rcs_archive_check).
#
# rcs_subsystem(<lib> [DEPS <libs>...] [TEST_DEPS <libs>...])
function(rcs_subsystem lib)
  cmake_parse_arguments(S "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER srcs EXCLUDE REGEX "_(test|main|fuzz)\\.cc$")
  if(srcs)
    add_library(${lib} STATIC ${srcs})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_features(${lib} PUBLIC cxx_std_20)
    target_link_libraries(${lib} PUBLIC ${S_DEPS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${lib} INTERFACE ${S_DEPS})
  endif()

  if(RCS_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
    if(tests)
      add_executable(${lib}_test ${tests})
      target_link_libraries(${lib}_test PRIVATE ${lib} ${S_TEST_DEPS} rcs_testing GTest::gtest GTest::gtest_main)
      target_compile_definitions(${lib}_test PRIVATE
        TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
      gtest_discover_tests(${lib}_test
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 600)
    endif()
  endif()
endfunction()

# rcs_program(<name> <main source> DEPS <libs>...)
function(rcs_program name main)
  cmake_parse_arguments(P "" "" "DEPS" ${ARGN})
  add_executable(${name} ${main})
  target_link_libraries(${name} PRIVATE ${P_DEPS})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
