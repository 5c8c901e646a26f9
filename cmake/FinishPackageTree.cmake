# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by cpack on the staged tree before it packs it, for what only the package carries.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# The programs stripped as Debian strips its own: the symbols and the compiler's notes
# (.comment, .note) gone. The debugging data is dropped, not kept apart; a build with symbols is
# one cmake away.
foreach(program IN LISTS CPACK_SLYDRA_PROGRAMS)
    if(NOT EXISTS "${root}/${program}")
        message(FATAL_ERROR "cannot strip ${root}/${program}: it was not installed")
    endif()
    execute_process(COMMAND "${CPACK_SLYDRA_STRIP}" --remove-section=.comment
                            --remove-section=.note "${root}/${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The lintian tags that stay, each with its reason, where lintian reads them. Copied, not
# file(INSTALL)ed: cpack's DESTDIR, still set here, would be put before the staged path again.
set(overrides "${root}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_SLYDRA_LINTIAN_OVERRIDES}" "${overrides}/slydra")
file(CHMOD "${overrides}/slydra" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
