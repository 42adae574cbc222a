#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# Network tests make their own namespaces and need root; without it they
# are skipped, except under CI=true, where they fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=${1:-build}
scripts/build.sh "$dir"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
