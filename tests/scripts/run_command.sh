#!/usr/bin/env bash
# run_command.sh SOURCE_DIR: scripts/run.sh in a copy of the scripts whose
# install, build and console are stand-ins, so that whom it starts the
# console as, and whether it starts it at all, shows without a real build or
# display. The stand-in console prints its user and arguments.
set -u
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Readable by the user that a sudo case switches to.
chmod 755 "$tmp"
mkdir -p "$tmp/scripts" "$tmp/build/console"
cp "$src/scripts/run.sh" "$src/scripts/privilege.sh" "$src/scripts/display.sh" "$tmp/scripts/"
for step in deps build; do printf '#!/bin/sh\nexit 0\n' >"$tmp/scripts/$step.sh"; done
printf '#!/bin/sh\necho "started uid=$(id -u) args=$*"\n' >"$tmp/build/console/Varnholt"
chmod 755 "$tmp/scripts/"*.sh "$tmp/build/console/Varnholt"
console=$tmp/build/console/Varnholt
me=$(id -u)
failures=0

# check NAME EXPECT ENV... -- ARGS...
# EXPECT: "refused" (message, non-zero exit, console not started) or
# "started uid=N args=..." (that line, exit 0).
check() {
  local name=$1 expect=$2 envs=() out rc want
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  out=$(env -i PATH="$PATH" HOME="$tmp" "${envs[@]}" bash "$tmp/scripts/run.sh" "$@" 2>&1)
  rc=$?
  if [ "$expect" = refused ]; then
    want="the no-display message and a plain non-zero exit"
    [ $rc -ne 0 ] && [ $rc -lt 128 ] && [[ "$out" != *"started uid="* ]] &&
      [[ "$out" == *"$console"* ]] && [[ "$out" == *"no display"* ]] && [[ "$out" == *"ssh -X"* ]] && return
  else
    want="'$expect' and exit 0"
    [ $rc -eq 0 ] && [[ "$out" == *"$expect"* ]] && [[ "$out" != *"no display"* ]] && return
  fi
  echo "FAIL $name: expected $want; got exit $rc:"
  echo "$out"
  failures=$((failures + 1))
}

check "no display variable" refused --
check "empty display variables" refused DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= --
check "platform name given to another option" refused -- -style -platform=offscreen
check "X display" "started uid=$me args=" DISPLAY=:99 --
check "Wayland display" "started uid=$me args=" WAYLAND_DISPLAY=wayland-0 --
check "Qt platform, arguments handed on" "started uid=$me args=-style fusion" \
  QT_QPA_PLATFORM=offscreen -- -style fusion
check "platform on the command line" "started uid=$me args=-platform offscreen" -- -platform offscreen
check "platform on the command line, two dashes" "started uid=$me args=--platform offscreen" -- --platform offscreen

if [ "$me" -eq 0 ]; then
  check "root, logged in" "started uid=0" DISPLAY=:99 --
  check "root through sudo by root" "started uid=0" DISPLAY=:99 SUDO_USER=root --
  nobody=$(id -u nobody)
  check "ordinary user through sudo" "started uid=$nobody" DISPLAY=:99 SUDO_USER=nobody --
  check "ordinary user through sudo, no display" refused SUDO_USER=nobody --
else
  echo "skipped the root and sudo cases: they need root"
fi

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
