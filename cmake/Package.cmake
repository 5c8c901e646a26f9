# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package. scripts/package builds it the way Debian builds its own: the compiler and
# linker flags from dpkg-buildflags (the hardening set included), the programs' links in
# /usr/games and the pictures in /usr/share/slydra; then `cpack -G DEB`.
#
# Runtime dependencies are not listed by hand but computed from the linked libraries, so they
# follow whatever the programs really use.
#
# lintian reports no error and no warning on the package. The few info, pedantic and
# experimental tags that stay are named with their reasons in data/slydra.lintian-overrides,
# which the package carries where lintian reads it.
set(SLYDRA_MAINTAINER "The Slydra developers <slydra@users.noreply.github.com>" CACHE STRING
    "The package's maintainer, as name and address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slydra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SLYDRA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SLYDRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/slydra/slydra)
# The synopsis names what the package is without an article, and the long description does not
# repeat it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile picture puzzle against the clock")
# cpack puts the synopsis before the long description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Slydra cuts a picture into 25 tiles on a 5 x 5 board with one blank cell and
deals them scrambled. Slide the tiles back into place until the picture is
whole again; a clock counts the time taken.

Five pictures come with the game. A picture of the player's own becomes a
further set when it is dropped on the window or given to slydra-makeset.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds these at run time, so no library link names them. Wayland: the game runs as a native
# Wayland client on GNOME and KDE instead of through Xwayland. The image format plugins let
# slydra-makeset and a picture dropped on the window read WebP, TIFF, TGA and SVG pictures;
# Qt's own base reads PNG, JPEG, GIF and BMP.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-image-formats-plugins, libqt6svg6")
find_program(SLYDRA_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
set(CPACK_SLYDRA_STRIP ${SLYDRA_STRIP})
set(CPACK_SLYDRA_PROGRAMS ${SLYDRA_PROGRAM_DIR}/slydra)
if(TARGET slydra-makeset)
    list(APPEND CPACK_SLYDRA_PROGRAMS ${SLYDRA_PROGRAM_DIR}/slydra-makeset)
endif()
set(CPACK_SLYDRA_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/data/slydra.lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/FinishPackageTree.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CorrectInstalledSize.cmake)
include(CPack)
