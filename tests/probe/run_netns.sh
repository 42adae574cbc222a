#!/usr/bin/env bash
# run_netns.sh NETNS_RUN PEER_BIN TEST_BIN
# Runs the probe's namespace test: the stand-in web server on port 8080 in
# the peer namespace, the test in the test namespace. The ready flag lives in
# a fresh folder so a flag of an earlier run never counts.
set -u
here=$(cd "$(dirname "$0")" && pwd)
flags=$(mktemp -d) || exit 1
trap 'rm -rf "$flags"' EXIT
bash "$1" --setup "$here/netns_setup.sh" --peer "exec '$2' 8080" \
  --peer-ready "$flags/ready" -- "$3"
