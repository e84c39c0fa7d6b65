# The Debian package: cpack -G DEB in the build directory gives
# rcsconv_VERSION_ARCH.deb with the programs in /usr/bin, rcsconv-git's
# helper in /usr/libexec/rcsconv and the manual pages; its dependencies
# are those dpkg-shlibdeps computes (libc, zlib) and the programs that
# rcsconv-git runs.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The Maintainer field; a packager gives his own with -DCPACK_PACKAGE_CONTACT=.
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "rcsconv maintainers <rcsconv@localhost>")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION vcs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "tolmach converts SCCS history files, birrow PVCS archives, into archives
in the RCS text format, every revision reproduced exactly; vandrel rewrites
old-form encrypted archives into the marked form; diffb is the binary
difference program that birrow runs for binary archives. rcsconv-git
carries a whole tree of SCCS histories and PVCS archives into a new git
repository and checks every revision on its way.")
# rcsconv-git runs cvs-fast-export, git and co; CSSC checks the SCCS deltas.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cvs-fast-export, git, rcs")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cssc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "diffutils")

# The package's documents in /usr/share/doc/rcsconv: the copyright file, and
# the changelog compressed as Debian keeps it (changelog.gz, for a package
# without a Debian revision), signed with the Maintainer of the package.
# The changelog's newest entry must be the project's version, which stays
# written in project() only.
set(rcs_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
set(rcs_changelog_in ${PROJECT_SOURCE_DIR}/cmake/package/changelog.in)
file(STRINGS ${rcs_changelog_in} rcs_changelog_top LIMIT_COUNT 1)
if(NOT rcs_changelog_top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/package/changelog.in starts with \"${rcs_changelog_top}\", "
                      "not with an entry for ${PROJECT_NAME} ${PROJECT_VERSION}")
endif()
set(rcs_changelog ${PROJECT_BINARY_DIR}/changelog)
configure_file(${rcs_changelog_in} ${rcs_changelog} @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/package/copyright DESTINATION ${rcs_doc_dir})
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(rcs_changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${rcs_changelog_gz} DEPENDS ${rcs_changelog} VERBATIM
    COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${GZIP_PROGRAM} ${rcs_changelog} ${rcs_changelog_gz})
  add_custom_target(changelog_gz ALL DEPENDS ${rcs_changelog_gz})
  install(FILES ${rcs_changelog_gz} DESTINATION ${rcs_doc_dir})
else()
  install(FILES ${rcs_changelog} DESTINATION ${rcs_doc_dir})
endif()

include(CPack)
