# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Empties every test's scratch home and makes its folders anew, so nothing one run left behind
# (a set in the player's library, a cache) is seen by the next. ROOT holds the homes, NAMES_FILE
# the tests' names as a CMake list.
if(NOT ROOT MATCHES "/test-homes$")
    message(FATAL_ERROR "refusing to empty ${ROOT}: not a folder of test homes")
endif()
file(REMOVE_RECURSE ${ROOT})
file(READ ${NAMES_FILE} names)
foreach(name IN LISTS names)
    foreach(folder home data config cache state runtime)
        file(MAKE_DIRECTORY ${ROOT}/${name}/${folder})
    endforeach()
    # Qt refuses a runtime folder that others may enter.
    file(CHMOD ${ROOT}/${name}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
