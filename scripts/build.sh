#!/usr/bin/env bash
# Configures and builds into the given folder (default: build).
# HV_SANITIZE=1 builds with -fsanitize=address,undefined.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -DHV_SANITIZE="${HV_SANITIZE:-0}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
