#!/usr/bin/env bash
# Installs what is missing, builds and starts the relay console as the
# person who typed the command (never as root: it needs no privilege).
set -euo pipefail
self=$(readlink -f "$0")
cd "$(dirname "$self")/.."
. scripts/privilege.sh
# Through sudo, packages are installed first, while root rights are at hand.
scripts/deps.sh
hv_become_invoking_user "$self" "$@"
scripts/build.sh build
if [ "$(id -u)" -eq 0 ]; then
  echo "Built build/console/Varnholt. It is not started as root: a window program"
  echo "runs as the desktop user, who starts it with ./scripts/run.sh."
  exit 0
fi
exec build/console/Varnholt "$@"
