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
appstreamcli validate --no-net "$data/io.github.slydra.Slydra.metainfo.xml"
# The file the metainfo's caption describes is shipped with the sources.
[ -s "$data/screenshots/slydra-main.png" ]
