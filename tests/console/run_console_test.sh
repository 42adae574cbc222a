#!/usr/bin/env bash
# run_console_test.sh NETNS_RUN SETUP|- TEST_BIN [ARGS...]
# Runs a console window test inside a fresh test namespace (the window binds
# port 60000 and joins the multicast group on the namespace's interfaces).
set -u
netns_run=$1 setup=$2
shift 2
if [ "$setup" = "-" ]; then
  exec bash "$netns_run" -- "$@"
fi
exec bash "$netns_run" --setup "$setup" -- "$@"
