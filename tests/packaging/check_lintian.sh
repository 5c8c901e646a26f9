#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Slydra developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Debian's package checker on the upload that build_deb.sh made (its .changes: the source
# package, the binary package and its debug symbols), at every level it has: any
# error, warning, info, pedantic or experimental tag fails, unless the package's overrides name
# it with a reason (an override that no longer matches is itself an info tag). The overridden
# tags are printed with their reasons, so the log shows everything lintian said.
#   check_lintian.sh WORK_DIR
set -euo pipefail

work=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
require_tools lintian
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
package_file "$work" >/dev/null
changes=("$work"/out/slydra_*.changes)
# Judged on the tags it prints rather than on its exit status, which counts the overridden
# tags too once they are shown. It warns on stderr about running as root, which CI does.
lintian --display-info --pedantic --display-experimental --show-overrides "${changes[0]}" \
    >"$scratch/tags" 2> >(grep -v 'root privileges' >&2) || fail "lintian did not finish"
cat "$scratch/tags"
if grep -qE '^[EWIPX]: ' "$scratch/tags"; then
    fail "lintian reports tags that the package's overrides do not explain"
fi
finish "package's lintian tags"
echo "lintian: no tag on $(basename "${changes[0]}") that the package's overrides do not explain"
