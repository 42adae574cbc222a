#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite as the
# person who typed the command. Usage: scripts/test.sh [build folder]
# The network tests make their own namespaces, which needs root: as root they
# just run; otherwise sudo is asked once and they run through it. Without
# either they are skipped, each with its reason, except under CI=true, where
# they fail.
set -euo pipefail
self=$(readlink -f "$0")
cd "$(dirname "$self")/.."
. scripts/privilege.sh
# Through sudo, packages are installed first, while root rights are at hand.
scripts/deps.sh
hv_become_invoking_user "$self" "$@"
dir=${1:-build}
scripts/build.sh "$dir"

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    echo "The network tests make their own network namespaces and need root: asking sudo."
    sudo -v
    # They must run now: a lost sudo ticket fails them instead of skipping.
    export HV_NETNS_SUDO=1
    # Keep the ticket fresh for the length of the run.
    ( while sleep 60; do sudo -n -v 2>/dev/null || exit 0; done ) &
    keeper=$!
    trap 'kill "$keeper" 2>/dev/null' EXIT
  else
    echo "No root rights and no sudo: the network tests will be skipped (they need root)." >&2
  fi
fi
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
