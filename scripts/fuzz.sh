#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs each one
# for a bounded number of runs, starting from its seed corpus. Fails on the
# first crash, sanitizer report or failed check; the input that caused it is
# left in build-fuzz/fuzz-artifacts/.
# Usage: scripts/fuzz.sh [runs per target (default 200000)]
# Environment: HV_FUZZ_DIR (build folder, default build-fuzz),
#              HV_FUZZ_JOBS (build jobs, default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200000}
dir=${HV_FUZZ_DIR:-build-fuzz}

scripts/deps.sh clang libclang-rt-14-dev
# Only the fuzz targets and what they link are built; the tests are configured
# because the fuzzers use their fakes.
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHV_BUILD_FUZZ=ON -DHV_BUILD_TESTS=ON -DHV_SANITIZE=ON >/dev/null
cmake --build "$dir" -j"${HV_FUZZ_JOBS:-8}" --target hv_fuzzers

list="$dir/fuzz/fuzzers.txt"
artifacts="$dir/fuzz-artifacts"
mkdir -p "$artifacts"
count=0
while IFS=$'\t' read -r exe corpus; do
  [ -n "$exe" ] || continue
  name=$(basename "$exe")
  # a scratch corpus: new inputs found in CI stay out of the source tree
  work="$dir/fuzz-corpus/$name"
  rm -rf "$work"
  mkdir -p "$work"
  seeds=()
  if [ -n "$corpus" ] && [ -d "$corpus" ]; then seeds=("$corpus"); fi
  echo "== $name: $runs runs"
  start=$SECONDS
  "$exe" -runs="$runs" -seed=1 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$work" "${seeds[@]}" 2>"$dir/$name.log" || {
    # the report from its first line on, or the end of the log
    report=$(sed -n '/ERROR: \|check failed\|runtime error/,$p' "$dir/$name.log" | head -80)
    if [ -n "$report" ]; then echo "$report" >&2; else tail -60 "$dir/$name.log" >&2; fi
    echo "$name failed; the input is in $artifacts/" >&2
    exit 1
  }
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$dir/$name.log" || true
  echo "== $name: passed in $((SECONDS - start)) s"
  count=$((count + 1))
done <"$list"
[ "$count" -gt 0 ] || { echo "no fuzz target found in $list" >&2; exit 1; }
echo "fuzz: $count passed, 0 failed"
