#!/usr/bin/env bash
# Runs the probe's stall benchmark between two namespaces (needs root):
#   bench/probe/run.sh BUILD_DIR [SIZE (default 4194304)] [ROUNDS (default 5)]
# BUILD_DIR configured with -DHV_BUILD_BENCH=ON.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
size=${2:-4194304}
rounds=${3:-5}
bin=$build/bench/probe
cmake --build "$build" --target bench_probe_stall >/dev/null
flags=$(mktemp -d)
trap 'rm -rf "$flags"' EXIT
QT_QPA_PLATFORM=offscreen bash "$here/../../tests/netns/netns_run.sh" \
  --peer "exec '$bin/bench_probe_answer_server' 8080 $size" --peer-ready "$flags/ready" -- \
  "$bin/bench_probe_stall" 10.200.0.2 8080 "$size" "$rounds"
