#!/usr/bin/env bash
# Runs a test between two private network namespaces joined by a veth pair,
# so that nothing the test sends can reach a real interface.
#
#   netns_run.sh [--setup FILE] [--peer 'CMD'] [--peer-ready FILE] -- TEST CMD...
#
# Namespace T (test side) gets 10.200.0.1/24 on interface "hvt0", namespace P
# (peer side) 10.200.0.2/24 on "hvp0"; loopback is up in both. The names
# are unique per run, the addresses are private to the pair.
#   --setup FILE      sourced (bash) after the pair is up, before the peer
#                     starts: add addresses, routes, interfaces with `ip -n`.
#   --peer 'CMD'      started in P in the background (bash -c), killed at exit.
#   --peer-ready FILE wait (up to 10 s) until the peer creates FILE; the path
#                     is exported as PEER_READY.
# Exported to setup, peer and test: NS_TEST NS_PEER IF_TEST IF_PEER
# ADDR_TEST ADDR_PEER PREFIX_LEN.
# Needs root. Started by another user, it runs itself through sudo when
# sudo gives root without asking (a fresh ticket, as scripts/test.sh takes).
# Exit code 77 (ctest skip) without root or `ip netns`, unless CI=true or
# HV_NETNS_SUDO=1 (set by scripts/test.sh once sudo has given root), where
# the lack fails the test instead.
set -u

if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  # sudo starts from a clean environment: hand on what the tests are run with.
  keep=()
  for name in $(compgen -e); do
    case "$name" in
      QT_* | ASAN_* | LSAN_* | UBSAN_* | HV_* | LC_* | CI | LANG | LANGUAGE | TMPDIR)
        keep+=("$name=${!name}") ;;
    esac
  done
  exec sudo -n -- env "${keep[@]}" bash "$(readlink -f "$0")" "$@"
fi

setup= peer= ready=
while [ $# -gt 0 ]; do
  case "$1" in
    --setup) setup=$2; shift 2 ;;
    --peer) peer=$2; shift 2 ;;
    --peer-ready) ready=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "netns_run: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "netns_run: no test command" >&2; exit 2; }

cannot() {
  if [ "${CI:-}" = "true" ] || [ "${HV_NETNS_SUDO:-}" = 1 ]; then
    echo "netns_run: $1 (these tests must run here: failing instead of skipping)" >&2; exit 1
  fi
  echo "netns_run: $1; skipping" >&2; exit 77
}
[ "$(id -u)" -eq 0 ] || cannot "needs root for network namespaces"
command -v ip >/dev/null || cannot "needs iproute2 (ip)"

id="$$$RANDOM"
export NS_TEST="hvT$id" NS_PEER="hvP$id"
export IF_TEST=hvt0 IF_PEER=hvp0 ADDR_TEST=10.200.0.1 ADDR_PEER=10.200.0.2 PREFIX_LEN=24
peer_pid=
tmp=$(mktemp -d)

cleanup() {
  if [ -n "$peer_pid" ]; then
    kill "$peer_pid" 2>/dev/null
    wait "$peer_pid" 2>/dev/null
  fi
  ip netns pids "$NS_PEER" 2>/dev/null | xargs -r kill 2>/dev/null
  ip netns pids "$NS_TEST" 2>/dev/null | xargs -r kill 2>/dev/null
  ip netns del "$NS_TEST" 2>/dev/null
  ip netns del "$NS_PEER" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ip netns add "$NS_TEST" || cannot "ip netns add failed"
ip netns add "$NS_PEER" || cannot "ip netns add failed"
ip -n "$NS_TEST" link set lo up
ip -n "$NS_PEER" link set lo up
# Created inside T, so no name is ever taken in the root namespace.
ip -n "$NS_TEST" link add "$IF_TEST" type veth peer name "$IF_PEER" netns "$NS_PEER"
ip -n "$NS_TEST" addr add "$ADDR_TEST/$PREFIX_LEN" dev "$IF_TEST"
ip -n "$NS_PEER" addr add "$ADDR_PEER/$PREFIX_LEN" dev "$IF_PEER"
ip -n "$NS_TEST" link set "$IF_TEST" up
ip -n "$NS_PEER" link set "$IF_PEER" up

if [ -n "$setup" ]; then
  # shellcheck disable=SC1090
  . "$setup" || { echo "netns_run: setup $setup failed" >&2; exit 1; }
fi

if [ -n "$peer" ]; then
  export PEER_READY=${ready:-$tmp/peer-ready}
  ip netns exec "$NS_PEER" bash -c "$peer" &
  peer_pid=$!
  if [ -n "$ready" ]; then
    for _ in $(seq 100); do
      [ -e "$PEER_READY" ] && break
      kill -0 "$peer_pid" 2>/dev/null || { echo "netns_run: peer exited early" >&2; exit 1; }
      sleep 0.1
    done
    [ -e "$PEER_READY" ] || { echo "netns_run: peer not ready after 10 s" >&2; exit 1; }
  fi
fi

ip netns exec "$NS_TEST" "$@"
rc=$?
exit $rc
