#!/usr/bin/env bash
# smoke_varnholt.sh NETNS_RUN VARNHOLT: Varnholt starts offscreen inside a
# test namespace and is still running after two seconds.
set -u
inner='"$1" & pid=$!; sleep 2; kill -0 $pid || { wait $pid; echo "Varnholt ended early: $?"; exit 1; }; kill $pid; wait $pid; exit 0'
exec bash "$1" -- bash -c "$inner" smoke "$2"
