# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

#!/usr/bin/env bash
# Builds the Debian package from the build folder, then checks its control fields and contents
# and starts the game unpacked from it:
#   check_deb.sh BUILD_DIR PROBE
set -euo pipefail

build_dir=$1 probe=$2
for tool in cpack dpkg-deb dpkg-shlibdeps objdump; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed"
        exit 77
    fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A package folder of its own, so the build folder is left as it was.
cpack -G DEB -B "$scratch/out" --config "$build_dir/CPackConfig.cmake" >"$scratch/cpack.log" ||
    { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/slydra_*.deb)
deb=${debs[0]}
echo "built $(basename "$deb")"

source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = slydra ] || fail "package name is $(field Package)"
[ "$(field Section)" = games ] || fail "section is $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
[ "$(field Version)" = "$version" ] || fail "version $(field Version), project says $version"
depends=$(field Depends)
echo "Depends: $depends"
# Computed from what the programs link: the Qt widgets runtime must be there.
[[ $depends == *libqt6widgets6* ]] || fail "Depends lacks libqt6widgets6"

dpkg-deb -c "$deb" >"$scratch/contents"
for entry in ./usr/lib/slydra/slydra ./usr/lib/slydra/images/bird.html \
    ./usr/lib/slydra/images/images/bird_01.gif ./usr/share/applications/slydra.desktop \
    ./usr/share/metainfo/io.github.slydra.Slydra.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/slydra.png; do
    grep -q " $entry\$" "$scratch/contents" || fail "$entry is not in the package"
done
grep -q ' ./usr/bin/slydra -> ../lib/slydra/slydra$' "$scratch/contents" ||
    fail "usr/bin/slydra is not a link to ../lib/slydra/slydra"

# Unpacked, the game finds the packaged pictures and starts with the system's libraries.
dpkg-deb -x "$deb" "$scratch/root"
# The game decodes its tiles with Qt's own GIF reader; giflib is for the tools that write them.
if objdump -p "$scratch/root/usr/lib/slydra/slydra" | grep -q 'NEEDED *libgif'; then
    fail "the game links giflib, which it does not need"
fi
cp "$probe" "$scratch/root/usr/lib/slydra/library-probe"
ln -s ../lib/slydra/library-probe "$scratch/root/usr/bin/library-probe"
"$scratch/root/usr/bin/library-probe" || fail "the packaged picture library does not load"
expect_keeps_running "$scratch/root/usr/bin/slydra" packaged

finish "package"
echo "the package is complete and its game starts"
