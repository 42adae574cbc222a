#!/usr/bin/env bash
# Installs what is missing, builds and starts the relay console as the
# person who typed the command: root when root typed it, the desktop user
# when that user came through sudo.
set -euo pipefail
self=$(readlink -f "$0")
cd "$(dirname "$self")/.."
. scripts/privilege.sh
. scripts/display.sh
# Through sudo, packages are installed first, while root rights are at hand.
scripts/deps.sh
hv_become_invoking_user "$self" "$@"
scripts/build.sh build
hv_require_display "$PWD/build/console/Varnholt" "$@"
exec build/console/Varnholt "$@"
