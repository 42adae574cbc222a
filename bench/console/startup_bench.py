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

The floor's window is shown at the size Varnholt's window takes (its form
sets it): the backing store the window paints into grows with its size, so
an empty window at the platform's default size (the "floor, default size"
row, 640x480 offscreen) would leave some megabytes of that fixed cost out of
the floor. Locale and Qt settings of the caller's environment are left out,
so every program starts under the same conditions whoever runs this.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def measure(command, probe, env):
    """Seconds from the spawn to the idle report, peak RSS KiB, window size."""
    start = time.monotonic()
    run = subprocess.run(command, env=dict(env, LD_PRELOAD=probe),
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
    for line in run.stdout.decode().splitlines():
        if line.startswith("idle "):
            _, stamp, kib, width, height = line.split()
            return float(stamp) - start, int(kib), (int(width), int(height))
    sys.exit(f"{command[0]}: no idle report (exit code {run.returncode})")


def clean_environment():
    # The caller's locale would pick Varnholt's language (another translation,
    # another direction), QT_* variables the style, scale or fonts.
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("QT_", "LC_", "LANG")) and k != "LD_PRELOAD"}
    env.update(QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", LANG="C.UTF-8")
    return env


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    # Varnholt joins multicast on the first usable interface: only ever in
    # the namespace that netns_run.sh makes (loopback and hvt0, nothing else).
    if sorted(os.listdir("/sys/class/net")) != ["hvt0", "lo"]:
        sys.exit("run me through tests/netns/netns_run.sh")
    floor = os.path.join(build, "bench/console/bench_empty_window")
    varnholt = [os.path.join(build, "console/Varnholt")]
    probe = os.path.join(build, "bench/console/libbench_idle_probe.so")
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(clean_environment(), XDG_RUNTIME_DIR=runtime)
        size = measure(varnholt, probe, env)[2]
        programs = {
            "floor": [floor, str(size[0]), str(size[1])],
            "floor, default size": [floor],
            "form only": [os.path.join(build, "bench/console/bench_form_only")],
            "Varnholt": varnholt,
        }
        for name, command in programs.items():  # warm the page cache
            shown = measure(command, probe, env)[2]
            if name != "floor, default size" and shown != size:
                sys.exit(f"{name}: window {shown[0]}x{shown[1]}, not {size[0]}x{size[1]} as Varnholt's")
        results = {name: [] for name in programs}
        for _ in range(rounds):
            for name, command in programs.items():
                results[name].append(measure(command, probe, env))
    med = {}
    for name, samples in results.items():
        t = statistics.median(s[0] for s in samples) * 1000
        m = statistics.median(s[1] for s in samples)
        w, h = samples[0][2]
        med[name] = (t, m)
        print(f"{name:20s} start-up {t:6.1f} ms   peak RSS {m:6.0f} KiB   window {w}x{h}")
    print(f"({rounds} rounds, medians)")
    for base in ("floor", "floor, default size"):
        print(f"Varnholt / {base + ':':20s} time {med['Varnholt'][0] / med[base][0]:.2f}x (goal 1.5x)   "
              f"memory {med['Varnholt'][1] / med[base][1]:.2f}x (goal 1.3x)")


if __name__ == "__main__":
    main()
