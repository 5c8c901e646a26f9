#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The desktop entry and the AppStream data must pass the validators that software centres and
# distributions run on them. The screenshot URL is not fetched: tests have no network.
#   check_metadata.sh SOURCE_DIR
set -euo pipefail
data=$1/data
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
require_tools desktop-file-validate appstreamcli
desktop-file-validate "$data/slydra.desktop"
metainfo=$data/io.github.slydra.slydra.metainfo.xml
# At every level: a note such as an upper-case letter in the component id fails too.
notes=$(appstreamcli validate --pedantic --no-net "$metainfo") ||
    { echo "$notes"; exit 1; }
if grep -qE '^[EWIP]: ' <<<"$notes"; then
    echo "$notes"
    exit 1
fi
# The file's own licence is the one it declares for its metadata.
declared=$(sed -n 's|.*<metadata_license>\(.*\)</metadata_license>.*|\1|p' "$metainfo")
own=$(sed -n 's/^SPDX[-]License-Identifier: //p' "$metainfo")
[ "$declared" = "$own" ] || { echo "the metadata is declared $declared but licensed $own"; exit 1; }
# The file the metainfo's caption describes is shipped with the sources.
[ -s "$data/screenshots/slydra-main.png" ]
