# Sourced by netns_run.sh: more interfaces on the test side.
#   IF_TEST  a second address 10.201.0.1/24 beside its own
#   hva0     10.202.0.1/16, up and running (its veth peer hva1 is up too and
#            carries only an IPv6 address)
#   hvx0     10.203.0.1/24, down
#   hvu0     10.204.0.1/24, up but not running (its peer hvu1 is down)
ip -n "$NS_TEST" addr add 10.201.0.1/24 dev "$IF_TEST"
ip -n "$NS_TEST" link add hva0 type veth peer name hva1
ip -n "$NS_TEST" addr add 10.202.0.1/16 dev hva0
ip -n "$NS_TEST" addr add fd00:1::1/64 dev hva1
ip -n "$NS_TEST" link set hva0 up
ip -n "$NS_TEST" link set hva1 up
ip -n "$NS_TEST" link add hvx0 type veth peer name hvx1
ip -n "$NS_TEST" addr add 10.203.0.1/24 dev hvx0
ip -n "$NS_TEST" link add hvu0 type veth peer name hvu1
ip -n "$NS_TEST" addr add 10.204.0.1/24 dev hvu0
ip -n "$NS_TEST" link set hvu0 up
