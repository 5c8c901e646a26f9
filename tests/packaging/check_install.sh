#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the build into a scratch folder and checks that the result is a working game:
#   check_install.sh destdir|prefix SOURCE_DIR BUILD_DIR PROBE
# destdir stages a system-wide install (/usr/local) below DESTDIR, as a package build does;
# prefix installs for one user into a home-like prefix. Both must give the same tree.
set -euo pipefail

mode=$1 source_dir=$2 build_dir=$3 probe=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case $mode in
    destdir)
        DESTDIR="$scratch/stage" cmake --install "$build_dir" --prefix /usr/local >"$scratch/log"
        root=$scratch/stage/usr/local ;;
    prefix)
        cmake --install "$build_dir" --prefix "$scratch/home/.local" >"$scratch/log"
        root=$scratch/home/.local ;;
    *)
        echo "unknown mode $mode" >&2
        exit 2 ;;
esac

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Every installed file belongs to the game's own folder, its links or the desktop's data
# folders; anything else (a test program, a static library) is a stray install rule.
while IFS= read -r path; do
    case ${path#"$root"/} in
        lib/slydra/* | bin/slydra | bin/slydra-makeset) ;;
        share/applications/slydra.desktop | share/metainfo/io.github.slydra.slydra.metainfo.xml) ;;
        share/icons/hicolor/*/apps/slydra.png | share/icons/hicolor/scalable/apps/slydra.svg) ;;
        share/man/man6/slydra.6 | share/man/man6/slydra-makeset.6) ;;
        share/doc/slydra/copyright | share/doc/slydra/changelog) ;;
        *) fail "unexpected file ${path#"$root"/}" ;;
    esac
done < <(find "$root" \( -type f -o -type l \))

[ -x "$root/lib/slydra/slydra" ] || fail "lib/slydra/slydra is not an installed program"

programs=(slydra)
[ -e "$build_dir/slydra-makeset" ] && programs+=(slydra-makeset)
for program in "${programs[@]}"; do
    link=$root/bin/$program
    if [ ! -L "$link" ]; then
        fail "bin/$program is not a symbolic link"
        continue
    fi
    # Relative, so the tree still works when it is moved or unpacked from a package.
    [ "$(readlink "$link")" = "../lib/slydra/$program" ] ||
        fail "bin/$program points to $(readlink "$link")"
    [ "$(readlink -f "$link")" = "$(readlink -f "$root/lib/slydra/$program")" ] ||
        fail "bin/$program does not resolve to lib/slydra/$program"
done

# The whole picture library and every icon that has been drawn.
while IFS= read -r file; do
    [ -f "$root/lib/slydra/images/$file" ] || fail "picture file $file not installed"
done < <(cd "$source_dir/images" && find . -type f -printf '%P\n')
while IFS= read -r icon; do
    [ -f "$root/share/icons/hicolor/$icon" ] || fail "icon $icon not installed"
done < <(cd "$source_dir/data/icons/hicolor" && find . -name 'slydra.*' -printf '%P\n')
[ -f "$root/share/applications/slydra.desktop" ] || fail "desktop file not installed"
[ -f "$root/share/metainfo/io.github.slydra.slydra.metainfo.xml" ] || fail "metainfo not installed"
# man finds the pages below the prefix, as it does for ~/.local and /usr/local.
for program in "${programs[@]}"; do
    MANPATH=$root/share/man man -w 6 "$program" >/dev/null 2>&1 ||
        fail "man does not find the manual page of $program below the prefix"
done

# What the game finds: the probe asks the picture library the way the game does, from a copy in
# the program folder started through a link in bin/, like the game itself.
cp "$probe" "$root/lib/slydra/library-probe"
ln -s ../lib/slydra/library-probe "$root/bin/library-probe"
if ! "$root/bin/library-probe" >"$scratch/probe.out" 2>&1; then
    fail "the installed picture library does not load"
fi
cat "$scratch/probe.out"
[ "$(sed -n 's/^folder //p' "$scratch/probe.out")" = "$(readlink -f "$root/lib/slydra")" ] ||
    fail "the library was looked for outside the installed program folder"
expected_sets=$(find "$source_dir/images" -maxdepth 1 -name '*.html' | wc -l)
listed_sets=$(grep -c '^set .* loads 25 tiles$' "$scratch/probe.out" || true)
[ "$listed_sets" -eq "$expected_sets" ] ||
    fail "$listed_sets of $expected_sets picture sets load from the installed tree"
rm "$root/bin/library-probe" "$root/lib/slydra/library-probe"

# The installed game itself starts through its link and keeps running until it is stopped.
expect_keeps_running "$root/bin/slydra" installed

finish "$mode install"
echo "the $mode install is complete and the game finds its pictures"
