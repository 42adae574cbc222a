#!/usr/bin/env python3
"""Start-up time and peak memory of Varnholt beside the floor program.

Run inside a test network namespace, so Varnholt never touches a real
interface:

    tests/netns/netns_run.sh -- python3 bench/console/startup_bench.py BUILD_DIR [ROUNDS]

(configure BUILD_DIR with -DHV_BUILD_BENCH=ON). Each round starts both
programs offscreen with the idle probe preloaded; the time is from the spawn
to the first idle moment of the event loop after the window was painted, the
memory the peak resident set (VmHWM) at that moment. Prints medians and the
ratios Varnholt / floor. The "form only" row (the console's form on a plain
window, nothing else) shows how much of that the form itself takes.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def measure(program, probe, env):
    start = time.monotonic()
    run = subprocess.run([program], env=dict(env, LD_PRELOAD=probe),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
    for line in run.stdout.decode().splitlines():
        if line.startswith("idle "):
            _, stamp, kib = line.split()
            return float(stamp) - start, int(kib)
    sys.exit(f"{program}: no idle report (exit code {run.returncode})")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    # Varnholt joins multicast on the first usable interface: only ever in
    # the namespace that netns_run.sh makes (loopback and hvt0, nothing else).
    if sorted(os.listdir("/sys/class/net")) != ["hvt0", "lo"]:
        sys.exit("run me through tests/netns/netns_run.sh")
    programs = {
        "floor": os.path.join(build, "bench/console/bench_empty_window"),
        "form only": os.path.join(build, "bench/console/bench_form_only"),
        "Varnholt": os.path.join(build, "console/Varnholt"),
    }
    probe = os.path.join(build, "bench/console/libbench_idle_probe.so")
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
        results = {name: [] for name in programs}
        for name, program in programs.items():  # warm the page cache
            measure(program, probe, env)
        for _ in range(rounds):
            for name, program in programs.items():
                results[name].append(measure(program, probe, env))
    med = {}
    for name, samples in results.items():
        t = statistics.median(s[0] for s in samples) * 1000
        m = statistics.median(s[1] for s in samples)
        med[name] = (t, m)
        print(f"{name:10s} start-up {t:7.1f} ms   peak RSS {m:7.0f} KiB   ({rounds} rounds, medians)")
    print(f"ratio     time {med['Varnholt'][0] / med['floor'][0]:.2f}x (goal 1.5x)   "
          f"memory {med['Varnholt'][1] / med['floor'][1]:.2f}x (goal 1.3x)")


if __name__ == "__main__":
    main()
