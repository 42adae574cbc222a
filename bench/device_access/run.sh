#!/usr/bin/env bash
# Builds the UDP exchange benchmark (Release), starts the board process on
# loopback 127.0.N.2 (N = HV_BENCH_NET, default 201), runs the benchmark and
# stops the board. Prints the library/floor ratio of the median times; the
# goal is at most 1.25. Extra arguments go to the benchmark.
#
# Both processes run pinned to one CPU (HV_BENCH_CPU, default the last one):
# unpinned, each round trip may or may not cross to another core, and on a
# virtual machine a cross-core wake-up costs tens of microseconds, which
# swamps what the library itself adds. HV_BENCH_CPU=none leaves them free;
# HV_BENCH_BOARD_CPU puts the board on a core of its own.
# Usage: bench/device_access/run.sh [build folder (default build-bench)] [benchmark args...]
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-bench}
shift || true
export HV_BENCH_NET=${HV_BENCH_NET:-201}

scripts/deps.sh libbenchmark-dev
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DHV_BUILD_BENCH=ON -DHV_BUILD_TESTS=ON >/dev/null
cmake --build "$dir" -j8 --target bench_udp_exchange hv_board

tmp=$(mktemp -d)
board_pid=
stop_board() {
  if [ -n "$board_pid" ]; then
    kill "$board_pid" 2>/dev/null || true
    wait "$board_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap stop_board EXIT

cpu=${HV_BENCH_CPU:-$(( $(nproc) - 1 ))}
board_cpu=${HV_BENCH_BOARD_CPU:-$cpu}
pin_bench=(); pin_board=()
[ "$cpu" = none ] || pin_bench=(taskset -c "$cpu")
[ "$board_cpu" = none ] || pin_board=(taskset -c "$board_cpu")

# taskset execs the board, so $! is the board itself
"${pin_board[@]}" "$dir/tests/board/hv_board" --board "127.0.$HV_BENCH_NET.2" --ready "$tmp/ready" &
board_pid=$!
for _ in $(seq 100); do
  [ -e "$tmp/ready" ] && break
  kill -0 "$board_pid" 2>/dev/null || { echo "the board process did not start" >&2; exit 1; }
  sleep 0.05
done
[ -e "$tmp/ready" ] || { echo "the board process is not ready" >&2; exit 1; }

"${pin_bench[@]}" "$dir/bench/device_access/bench_udp_exchange" \
  --benchmark_repetitions=${HV_BENCH_REPS:-15} --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$tmp/result.json" --benchmark_out_format=json "$@"

python3 - "$tmp/result.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {"/".join(r["run_name"].split("/")[:2]): r["real_time"] for r in runs
          if r.get("aggregate_name") == "median" and not r.get("error_occurred")}
unit = next((r["time_unit"] for r in runs), "ns")
for call in ("r_param", "relay"):
    lib, floor = median.get("BM_library/" + call), median.get("BM_floor/" + call)
    if lib is None or floor is None:
        print(f"{call}: no result"); continue
    ratio = lib / floor
    print(f"{call}: library {lib:.0f} {unit}, floor {floor:.0f} {unit}, ratio {ratio:.3f} "
          f"({'within' if ratio <= 1.25 else 'MISSES'} the goal of 1.25)")
PY
