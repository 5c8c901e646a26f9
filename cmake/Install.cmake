# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Where an install puts the game. The game looks for its pictures in images/ beside its own
# program file, so the programs live in a folder of their own and the folder of links
# (SLYDRA_LINK_DIR) only holds links to them.
include(GNUInstallDirs)

# Deliberately not the multiarch libdir: the folder is the game's own, not a place for libraries.
set(SLYDRA_PROGRAM_DIR lib/slydra CACHE STRING "Folder of the programs, below the prefix")
set(SLYDRA_LINK_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
    "Folder of the links that start the programs, below the prefix (games for Debian)")
# The Debian package keeps the pictures, which are the same on every architecture, in
# share/slydra and links images/ in the program folder to them. That is not the default: for
# an install into ~/.local, share/slydra is the player's own library, which holds the player's
# data and must not be mixed with the game's.
set(SLYDRA_PICTURES_DIR ${SLYDRA_PROGRAM_DIR} CACHE STRING
    "Folder that holds the picture library images/, below the prefix")

# make_relative_link(LINK TARGET): at install time, a link at <prefix>/LINK pointing to
# <prefix>/TARGET by a relative path, so the tree can be moved as a whole (DESTDIR staging,
# packages, a prefix that is copied elsewhere). Made then so that --prefix and DESTDIR given at
# install time are honoured.
function(make_relative_link link target)
    get_filename_component(link_folder /prefix/${link} DIRECTORY)
    file(RELATIVE_PATH relative ${link_folder} /prefix/${target})
    install(CODE "
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}\")
        message(STATUS \"Installing: \${link} -> ${relative}\")
        get_filename_component(folder \"\${link}\" DIRECTORY)
        file(MAKE_DIRECTORY \"\${folder}\")
        file(REMOVE \"\${link}\")
        file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
    ")
endfunction()

install(TARGETS slydra RUNTIME DESTINATION ${SLYDRA_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/images/ DESTINATION ${SLYDRA_PICTURES_DIR}/images)
if(NOT SLYDRA_PICTURES_DIR STREQUAL SLYDRA_PROGRAM_DIR)
    make_relative_link(${SLYDRA_PROGRAM_DIR}/images ${SLYDRA_PICTURES_DIR}/images)
endif()

set(slydra_linked_programs slydra)
if(TARGET slydra-makeset)
    install(TARGETS slydra-makeset RUNTIME DESTINATION ${SLYDRA_PROGRAM_DIR})
    list(APPEND slydra_linked_programs slydra-makeset)
endif()
foreach(program IN LISTS slydra_linked_programs)
    make_relative_link(${SLYDRA_LINK_DIR}/${program} ${SLYDRA_PROGRAM_DIR}/${program})
endforeach()

# The manual pages, section 6 (games), carrying the version. A package build compresses them,
# as it does the changelog; man reads them either way.
foreach(page slydra.6 slydra-makeset.6)
    configure_file(${PROJECT_SOURCE_DIR}/data/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
# The documents Debian keeps for every package. debhelper installs them itself in a package.
option(SLYDRA_INSTALL_DOCS "Install the copyright file and the changelog into the doc folder" ON)
if(SLYDRA_INSTALL_DOCS)
    install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_SOURCE_DIR}/debian/changelog
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/data/slydra.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.slydra.slydra.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Whichever icon sizes have been drawn, and the scalable icon.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "slydra.png" PATTERN "slydra.svg")
