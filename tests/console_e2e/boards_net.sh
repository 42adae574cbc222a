# Sourced by netns_run.sh: board addresses on the peer side.
#   10.200.0.3, 10.200.0.4  more boards in the test side's subnet
#   10.99.0.5/32            a board outside it, reached from the test side
#                           through a route over the veth pair
ip -n "$NS_PEER" addr add 10.200.0.3/24 dev "$IF_PEER"
ip -n "$NS_PEER" addr add 10.200.0.4/24 dev "$IF_PEER"
ip -n "$NS_PEER" addr add 10.99.0.5/32 dev "$IF_PEER"
ip -n "$NS_TEST" route add 10.99.0.0/24 via "$ADDR_PEER" dev "$IF_TEST"
