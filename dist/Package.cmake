# SPDX-License-Identifier: GPL-3.0-or-later
# A Debian package of everything that is installed: cpack -G DEB in the
# build tree. Its dependencies are those dpkg-shlibdeps finds in the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_CONTACT "The Corvane developers <maintainers@corvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for the List databases of Palm OS handhelds")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_CORVANE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripSections.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://corvane.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is the synopsis line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvane edits the databases of the List application of Palm OS handheld
organisers (PDB files of type DATA, creator LSdb): it lists, finds, adds,
changes and deletes records, edits the categories, the database name and
the field labels, saves the file and hands it to the handheld's install
tool. It exports a database as CSV or JSON and builds one from such a file.
.
corvane-cli reads, checks, converts and writes the same files from the
command line.")
include(CPack)
