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
include(CPack)
