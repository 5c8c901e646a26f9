#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks the Debian packages that build_deb.sh made: the source package, the binary package's
# control fields, its contents and documents, its programs (stripped, hardened), and that the
# game unpacked from it finds its pictures and starts:
#   check_deb.sh WORK_DIR SOURCE_DIR PROBE
set -euo pipefail

work=$1 source_dir=$2 probe=$3
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
require_tools dpkg-deb dpkg-buildflags dpkg-parsechangelog readelf hardening-check man ninja
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
deb=$(package_file "$work")

# The control fields are read from one copy of the control file: each `dpkg-deb -f` unpacks the
# package's control archive again through child processes of its own.
dpkg-deb -e "$deb" "$scratch/DEBIAN" || { echo "FAIL: cannot unpack the control file of $deb"; exit 1; }
field() {
    awk -v name="$1" '
        tolower($0) ~ "^" tolower(name) ":" { sub(/^[^:]*:[ \t]*/, ""); print; inside = 1; next }
        inside && /^[ \t]/ { print; next }
        { inside = 0 }' "$scratch/DEBIAN/control"
}
[ "$(field Package)" = slydra ] || fail "package name is $(field Package)"
[ "$(field Section)" = games ] || fail "section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
# The version has one home, the changelog of the sources; the package carries it.
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "$(field Version)" = "$version" ] || fail "version $(field Version), the changelog says $version"
depends=$(field Depends)
echo "Depends: $depends"
# Computed from what the programs link: the Qt widgets runtime must be there.
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks libqt6widgets6"
# Loaded by Qt at run time, so only named by hand: the Wayland platform and the image readers.
recommends=$(field Recommends)
for plugin in qt6-wayland qt6-image-formats-plugins libqt6svg6; do
    [[ ", $recommends," == *", $plugin,"* ]] || fail "Recommends lacks $plugin"
done

# The synopsis stands alone: no article first, and the long description does not repeat it.
synopsis=$(field Description | sed -n 1p)
[[ ! $synopsis =~ ^(A|An|The)[[:space:]] ]] || fail "the synopsis starts with an article"
field Description | sed -n '2p' | grep -qF "$synopsis" && fail "the description repeats its synopsis"

dpkg-deb -c "$deb" >"$scratch/contents"
for entry in ./usr/lib/slydra/slydra ./usr/lib/slydra/slydra-makeset \
    ./usr/share/slydra/images/bird.html ./usr/share/slydra/images/images/bird_01.gif \
    ./usr/share/applications/slydra.desktop \
    ./usr/share/metainfo/io.github.slydra.slydra.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/slydra.png ./usr/share/icons/hicolor/scalable/apps/slydra.svg \
    ./usr/share/doc/slydra/copyright ./usr/share/doc/slydra/changelog.gz \
    ./usr/share/man/man6/slydra.6.gz ./usr/share/man/man6/slydra-makeset.6.gz; do
    grep -q " $entry\$" "$scratch/contents" || fail "$entry is not in the package"
done
for link in 'usr/games/slydra -> ../lib/slydra/slydra' \
    'usr/games/slydra-makeset -> ../lib/slydra/slydra-makeset' \
    'usr/lib/slydra/images -> ../../share/slydra/images'; do
    grep -q " ./$link\$" "$scratch/contents" || fail "the package lacks the link $link"
done
grep -q ' ./usr/bin/' "$scratch/contents" && fail "a game's programs belong in /usr/games, not /usr/bin"

# Every file counted once, rounded up to KiB, other entries 1 KiB: a program is not counted
# again for its link in /usr/games. dpkg-gencontrol adds a few KiB for the package's own
# folders, which the package does not list.
files_size=$(awk '$NF == "./" { next }
    { kib += $1 ~ /^-/ ? int(($3 + 1023) / 1024) : 1 } END { print kib }' "$scratch/contents")
installed_size=$(field Installed-Size)
[ "$installed_size" -ge "$files_size" ] && [ "$installed_size" -le $((files_size + 4)) ] ||
    fail "Installed-Size is $installed_size KiB, the files take $files_size KiB"

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root
doc=$root/usr/share/doc/slydra

# The copyright file is machine-readable, and every licence a stanza names is spelled out.
head -n1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file does not declare the machine-readable format"
while read -r licence; do
    grep -qx "License: $licence" <(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } !files' "$doc/copyright") ||
        fail "the copyright file names $licence but gives no text for it"
done < <(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } files && /^License:/ { print $2 }' "$doc/copyright" | sort -u)
grep -q '/usr/share/common-licenses/GPL-3' "$doc/copyright" ||
    fail "the copyright file does not point to Debian's copy of the GPL"

# The changelog and the AppStream releases both name the package's version as their latest.
zcat "$doc/changelog.gz" >"$scratch/changelog"
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version) ||
    fail "the changelog does not parse"
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's latest entry is $changelog_version, the package is $version"
release=$(grep -o '<release version="[^"]*"' "$root/usr/share/metainfo/io.github.slydra.slydra.metainfo.xml" |
    head -n1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the AppStream data's latest release is $release, the package is $version"
# So do the programs and their manual pages, which the build gave the version.
program_version=$("$root/usr/games/slydra-makeset" --version)
[ "$program_version" = "slydra-makeset $version" ] ||
    fail "slydra-makeset --version says '$program_version', the package is $version"
for page in "$root"/usr/share/man/man6/*.6.gz; do
    # Read whole before grep looks: grep -q stops at its first match, and with pipefail the
    # writer's broken pipe would fail the check.
    zcat "$page" >"$scratch/page"
    grep -q "^\.TH .* \"Slydra $version\"" "$scratch/page" ||
        fail "the manual page $(basename "$page") does not carry version $version"
done

# The source package: native, built from the project's files and nothing a build left.
dsc=$work/out/slydra_$version.dsc
if [ ! -f "$dsc" ]; then
    fail "no source package slydra_$version.dsc beside the binary package"
else
    grep -qx 'Format: 3.0 (native)' "$dsc" || fail "the source package is not 3.0 (native)"
    tar -tf "$work/out/slydra_$version.tar.xz" | sed 's|^[^/]*/||' >"$scratch/sources"
    for file in debian/control debian/rules debian/changelog debian/copyright \
        debian/source/format CMakeLists.txt images/bird.html; do
        grep -qx "$file" "$scratch/sources" || fail "the source package lacks $file"
    done
    strays=$(grep -E '^(obj-[^/]*|build[^/]*|dist|\.git)(/|$)' "$scratch/sources" | head -n3 || true)
    [ -z "$strays" ] || fail "the source package holds what is no source: $strays"
fi

# Every program has its manual page, and the pages render without a warning.
for program in "$root"/usr/games/*; do
    name=$(basename "$program")
    page=$root/usr/share/man/man6/$name.6.gz
    if [ ! -f "$page" ]; then
        fail "$name has no manual page"
        continue
    fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "the manual page of $name warns: $warnings"
    zcat "$page" >"$scratch/page"
    grep -qE "@[A-Z_]+@" "$scratch/page" && fail "the manual page of $name has a placeholder left in it"
done

# The tool's manual page keeps up with the tool: every option its --help names is described
# (--help-all is Qt's own).
options=$("$root/usr/games/slydra-makeset" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "slydra-makeset --help names no options"
zcat "$root/usr/share/man/man6/slydra-makeset.6.gz" | sed 's/\\-/-/g' >"$scratch/makeset-page"
for option in $options; do
    [ "$option" = --help-all ] && continue
    grep -qF -- "$option" "$scratch/makeset-page" ||
        fail "the manual page of slydra-makeset does not describe $option"
done

# Stripped: no symbol table and no debugging data. Hardened: position-independent, stack
# protector, read-only relocations bound at start-up.
for program in "$root"/usr/lib/slydra/slydra "$root"/usr/lib/slydra/slydra-makeset; do
    name=$(basename "$program")
    sections=$(readelf -S -W "$program")
    grep -qE '\] \.(symtab|debug_[a-z]+) ' <<<"$sections" && fail "$name is not stripped"
    # Fortifying is checked on the compile commands below: the programs may call nothing that
    # it turns into checked calls, and control-flow protection is not among Debian's flags.
    hardening-check --nofortify --nocfprotection "$program" || fail "$name is not hardened"
done
# Every compile and link of the programs carries the flags dpkg-buildflags asks for.
builds=("$work"/build/slydra-*/obj-*)
ninja -C "${builds[0]}" -t commands slydra slydra-makeset >"$scratch/commands"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
for kind in CPPFLAGS CXXFLAGS LDFLAGS; do
    if [ "$kind" = LDFLAGS ]; then
        pattern=' -o (slydra|slydra-makeset) '
    else
        pattern=' -c '
    fi
    for flag in $(dpkg-buildflags --get "$kind"); do
        case $flag in -ffile-prefix-map=*) continue ;; esac
        missing=$(grep -E -- "$pattern" "$scratch/commands" | grep -cvF -- " $flag " || true)
        [ "$missing" -eq 0 ] || fail "$missing commands lack $flag from $kind"
    done
done

# Unpacked, the game finds the packaged pictures through its link and starts with the system's
# libraries.
cp "$probe" "$root/usr/lib/slydra/library-probe"
ln -s ../lib/slydra/library-probe "$root/usr/games/library-probe"
"$root/usr/games/library-probe" || fail "the packaged picture library does not load"
rm "$root/usr/games/library-probe"
# The game writes sets of its own from pictures dropped on it, so giflib is among its libraries.
readelf -d "$root/usr/lib/slydra/slydra" | grep -q 'NEEDED.*libgif' ||
    fail "the game does not link giflib, which it writes dropped pictures' sets with"
expect_keeps_running "$root/usr/games/slydra" packaged

finish "package"
echo "the package is complete, its programs are stripped and hardened, its game starts"
