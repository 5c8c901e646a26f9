#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every file of the sources carries its copyright and licence, in the file or in .reuse/dep5,
# and every licence named has its text in LICENSES/:
#   check_licences.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
require_tools reuse
reuse --root "$1" lint
