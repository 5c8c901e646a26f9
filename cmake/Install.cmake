# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Where an install puts the game. The program file and its picture library share one folder,
# because the game looks for its pictures beside its own program file; bin/ only holds links.
include(GNUInstallDirs)

# Deliberately not the multiarch libdir: the folder is the game's own, not a place for libraries.
set(SLYDRA_PROGRAM_DIR lib/slydra CACHE STRING "Folder of the program and its pictures, below the prefix")

install(TARGETS slydra RUNTIME DESTINATION ${SLYDRA_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/images/ DESTINATION ${SLYDRA_PROGRAM_DIR}/images)

set(slydra_linked_programs slydra)
if(TARGET slydra-makeset)
    install(TARGETS slydra-makeset RUNTIME DESTINATION ${SLYDRA_PROGRAM_DIR})
    list(APPEND slydra_linked_programs slydra-makeset)
endif()

# Relative links, so the tree can be moved as a whole (DESTDIR staging, packages, a prefix that
# is copied elsewhere). They are made at install time so that --prefix and DESTDIR given then
# are honoured.
file(RELATIVE_PATH slydra_bin_to_program /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${SLYDRA_PROGRAM_DIR})
foreach(program IN LISTS slydra_linked_programs)
    install(CODE "
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
        message(STATUS \"Installing: \${link} -> ${slydra_bin_to_program}/${program}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(REMOVE \"\${link}\")
        file(CREATE_LINK \"${slydra_bin_to_program}/${program}\" \"\${link}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
    ")
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/data/slydra.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/io.github.slydra.Slydra.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Whichever icon sizes have been drawn, and the scalable icon.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "slydra.png" PATTERN "slydra.svg")
