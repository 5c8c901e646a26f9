#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# How the set-up scripts install what is missing (install_missing in scripts/lib.sh), played
# through stand-ins for id, sudo, dpkg-query and apt-get on a PATH of their own, so nothing is
# installed and the machine's own sudo, if any, is never seen:
#   check_setup.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The real tools lib.sh and the stand-ins use besides.
mkdir "$scratch/tools"
for tool in bash cat dirname env grep; do
    ln -s "$(command -v "$tool")" "$scratch/tools/$tool"
done
stand_in() {
    printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$scratch/tools/$1"
    chmod +x "$scratch/tools/$1"
}
stand_in id '[ "$1" = -u ] && echo "$FAKE_UID"'
stand_in dpkg-query 'for pkg in $FAKE_INSTALLED; do
    [ "$pkg" = "${!#}" ] && { echo "install ok installed"; exit 0; }
done
exit 1'
stand_in apt-get 'echo "apt-get as $FAKE_UID: $*" >>"$FAKE_LOG"'
# FAKE_SUDO: "free" needs no password, "password" asks for one (sudo -n fails).
stand_in sudo.real 'if [ "$1" = -n ]; then
    [ "$FAKE_SUDO" = free ]
    exit
fi
echo "sudo: $*" >>"$FAKE_LOG"
FAKE_UID=0 exec "$@"'

# Each case: the user's id, what sudo does (absent, free, password), the packages installed,
# then what must happen: the apt-get calls as "uid:packages", or "refused" when the script must
# stop and print the command for root instead, or "nothing".
cases=(
    "0 absent -- root:cmake g++"
    "1000 free -- sudo:cmake g++"
    "1000 absent -- refused"
    "1000 password -- refused"
    "1000 absent cmake -- refused:g++"
    "1000 absent cmake g++ -- nothing"
    "0 absent cmake g++ -- nothing"
)
for entry in "${cases[@]}"; do
    read -r uid sudo installed <<<"${entry%% -- *}"
    expected=${entry##* -- }
    rm -f "$scratch/tools/sudo" "$scratch/log"
    touch "$scratch/log"
    [ "$sudo" = absent ] || ln -s sudo.real "$scratch/tools/sudo"
    set +e
    FAKE_UID=$uid FAKE_SUDO=$sudo FAKE_INSTALLED=$installed FAKE_LOG=$scratch/log \
        PATH=$scratch/tools "$scratch/tools/bash" -c \
        'source "$1/scripts/lib.sh"; install_missing cmake g++' setup "$source_dir" \
        </dev/null >"$scratch/out" 2>&1
    status=$?
    set -e
    what="uid $uid, sudo $sudo, installed '$installed'"
    case $expected in
        refused*)
            missing=${expected#refused:}
            [ "$missing" = refused ] && missing="cmake g++"
            [ "$status" -ne 0 ] || fail "$what: the script went on without root"
            [ ! -s "$scratch/log" ] || fail "$what: it ran $(cat "$scratch/log")"
            grep -qxF "    su -c 'apt-get update && apt-get install $missing'" "$scratch/out" ||
                { cat "$scratch/out"; fail "$what: no command for root that installs $missing"; }
            ;;
        nothing)
            [ "$status" -eq 0 ] || { cat "$scratch/out"; fail "$what: exit status $status"; }
            [ ! -s "$scratch/log" ] || fail "$what: it ran $(cat "$scratch/log")"
            ;;
        *)
            [ "$status" -eq 0 ] || { cat "$scratch/out"; fail "$what: exit status $status"; }
            how=${expected%%:*} packages=${expected#*:}
            grep -q "^apt-get as 0: install .* $packages\$" "$scratch/log" ||
                { cat "$scratch/log"; fail "$what: apt-get did not install $packages as root"; }
            if [ "$how" = sudo ]; then
                grep -q '^sudo: ' "$scratch/log" || fail "$what: apt-get was not run through sudo"
            else
                grep -q '^sudo: ' "$scratch/log" && fail "$what: root ran apt-get through sudo"
            fi
            ;;
    esac
done

# The README's table says what each script installs: the same packages as the script's lists.
source "$source_dir/scripts/lib.sh"
expand() {
    local list
    for list in $(grep -oE 'SLYDRA_[A-Z_]+_PACKAGES' <<<"$1"); do
        eval 'printf "%s\n" "${'"$list"'[@]}"'
    done | sort -u
}
for script in "$source_dir"/scripts/*; do
    name=scripts/$(basename "$script")
    uses=$(grep '^install_missing ' "$script" || true)
    [ -n "$uses" ] || continue
    row=$(grep -F "| \`$name\` |" "$source_dir/README.md" | cut -d'|' -f3 || true)
    if [ -z "$row" ]; then
        fail "the README does not say what $name installs"
        continue
    fi
    listed=$(grep -oE '`[^`]+`' <<<"$row" | tr -d '`' | grep -vx 'scripts/play' || true)
    [[ $row == *'`scripts/play`'* ]] && listed+=$'\n'$(expand "$(grep '^install_missing ' "$source_dir/scripts/play")")
    listed=$(sort -u <<<"$listed" | sed '/^$/d')
    if [ "$listed" != "$(expand "$uses")" ]; then
        diff <(echo "$listed") <(expand "$uses") || true
        fail "the README's packages for $name (<) are not what it installs (>)"
    fi
done

# scripts/package installs what debian/control's Build-Depends name (debhelper-compat is
# debhelper's), so a package build on a fresh machine needs nothing installed by hand.
build_depends=$(awk '/^Build-Depends:/ { inside = 1; sub(/^Build-Depends:/, ""); print; next }
    inside && /^[ \t]/ { print; next } { inside = 0 }' "$source_dir/debian/control" |
    tr ',' '\n' | sed 's/[[:space:]]*(.*//; s/^[[:space:]]*//; /^$/d; s/^debhelper-compat$/debhelper/' | sort -u)
[ -n "$build_depends" ] || fail "debian/control names no Build-Depends"
uninstalled=$(comm -23 <(echo "$build_depends") <(expand "$(grep '^install_missing ' "$source_dir/scripts/package")"))
[ -z "$uninstalled" ] || fail "scripts/package does not install the build dependencies $uninstalled"

finish "set-up's installs"
echo "the set-up installs as root, through sudo, or says what to run as root"
