#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the package that build_deb.sh made with dpkg into a scratch root, then removes it,
# and again with a purge: each time nothing of the package may remain, and a player's own
# library in a home below the root is left exactly as it was. The machine's own dpkg database
# and files are never touched, so a failure midway leaves nothing to clean up.
#   check_dpkg_remove.sh WORK_DIR
set -euo pipefail

work=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
require_tools dpkg
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
deb=$(package_file "$work")

# The scratch root has no other package, so the dependencies cannot be met there; not being
# root is fine for a root of our own.
options=(--force-depends --log="$scratch/dpkg.log")
[ "$(id -u)" -eq 0 ] || options+=(--force-not-root)

# Everything under the root but dpkg's own records, with modes and the files' sizes.
tree() {
    (cd "$1" && find . -path ./var/lib/dpkg -prune -o \( -type f -printf 'f %m %s %p\n' \) \
        -o -printf '%y %m %p\n' | sort)
}

for action in remove purge; do
    root=$scratch/$action
    admin=$root/var/lib/dpkg
    mkdir -p "$admin"/info "$admin"/updates "$admin"/triggers
    touch "$admin"/status "$admin"/available
    mkdir -p "$root/home/player/.local/share/slydra/images/images"
    echo '<html></html>' >"$root/home/player/.local/share/slydra/images/cat.html"
    tree "$root" >"$scratch/before"

    dpkg --root="$root" "${options[@]}" --install "$deb" >"$scratch/dpkg.out" 2>&1 ||
        { cat "$scratch/dpkg.out"; fail "dpkg could not install the package"; continue; }
    [ "$(dpkg-query --admindir="$admin" -W -f='${Status}' slydra)" = "install ok installed" ] ||
        fail "the package is not installed after dpkg --install"
    while read -r path; do
        [ -e "$root/$path" ] || [ -L "$root/$path" ] || fail "$path was not installed"
    done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; /^$/d')

    dpkg --root="$root" "${options[@]}" "--$action" slydra >"$scratch/dpkg.out" 2>&1 ||
        { cat "$scratch/dpkg.out"; fail "dpkg could not $action the package"; continue; }
    tree "$root" >"$scratch/after"
    if ! diff "$scratch/before" "$scratch/after"; then
        fail "after dpkg --$action the root differs from before the install (< before, > after)"
    fi
    status=$(dpkg-query --admindir="$admin" -W -f='${db:Status-Status}' slydra 2>/dev/null || true)
    [ -z "$status" ] || [ "$status" = not-installed ] ||
        fail "after dpkg --$action the package's status is $status"
    leftovers=$(find "$admin/info" -name 'slydra.*')
    [ -z "$leftovers" ] || fail "after dpkg --$action dpkg still keeps $leftovers"
done

finish "removal"
echo "dpkg removes and purges the package without a trace, and leaves the player's own library"
