# Sourced by run.sh. Without a display Qt aborts with advice to reinstall,
# which reads like a crash of the console: say instead what was built and
# how to see its window.
# Usage: hv_require_display PROGRAM [PROGRAM'S ARGS...]
hv_require_display() {
  local program=$1 arg
  shift
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
    return 0
  fi
  # Qt also takes the platform from the command line.
  for arg in "$@"; do
    case "$arg" in -platform | --platform) return 0 ;; esac
  done
  cat >&2 <<MSG
The console is built: $program
It is not started: there is no display to show its window on (none of
DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM is set). Start it from a terminal
in a desktop session, or over ssh with X forwarding (ssh -X), with
./scripts/run.sh or $program.
MSG
  exit 1
}
