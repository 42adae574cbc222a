# Sourced by netns_run.sh: 254 board addresses on the peer side,
# 10.210.0.1 to 10.210.0.254 in a /16, so none of them is a broadcast
# address; the test side reaches them through a route over the veth pair.
# The peer knows the test side's link address up front: the first answer
# would otherwise wait for address resolution, and the kernel holds only so
# many datagrams behind it, which would lose answers before they leave.
ip -n "$NS_PEER" -batch - <<ADDRS
$(for i in $(seq 1 254); do echo "addr add 10.210.0.$i/16 dev $IF_PEER"; done)
ADDRS
ip -n "$NS_TEST" route add 10.210.0.0/16 via "$ADDR_PEER" dev "$IF_TEST"
ip -n "$NS_PEER" neigh replace "$ADDR_TEST" dev "$IF_PEER" nud permanent \
  lladdr "$(ip -n "$NS_TEST" -o link show "$IF_TEST" | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p')"
