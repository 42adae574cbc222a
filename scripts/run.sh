#!/usr/bin/env bash
# Installs what is missing, builds and starts the relay console.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build
if [ ! -x build/console/Varnholt ]; then
  echo "Built the device access library; there is no program to start yet."
  exit 0
fi
exec build/console/Varnholt "$@"
