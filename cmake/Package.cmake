# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package: `cpack -G DEB` in a build folder. Runtime dependencies are not listed by
# hand but computed from the linked libraries, so they follow whatever the program really uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slydra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Slydra developers <slydra@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Slydra developers <slydra@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A sliding-tile picture game
 A picture is cut into 25 tiles on a 5 x 5 board with one blank cell and dealt
 scrambled; slide the tiles back into place, against the clock, until the
 picture is whole again.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
