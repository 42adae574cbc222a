# Sourced by netns_run.sh: gives the peer a second address outside the test
# side's /24 (third number one higher), reachable over the same veth pair.
IFS=. read -r a b c d <<<"$ADDR_PEER"
export PROBE_FAR_ADDR="$a.$b.$((c + 1)).$d"
ip -n "$NS_PEER" addr add "$PROBE_FAR_ADDR/32" dev "$IF_PEER"
ip -n "$NS_TEST" route add "$PROBE_FAR_ADDR/32" dev "$IF_TEST"
