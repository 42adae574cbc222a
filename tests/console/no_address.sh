# Sourced by netns_run.sh: the test side keeps its interface up and running
# but without any IPv4 address, so the namespace has no usable address.
ip -n "$NS_TEST" -4 addr flush dev "$IF_TEST"
