# Sourced by the scripts: root rights only for what needs them (installing
# packages, the network tests' namespaces), everything else as the person who
# typed the command, so that the build tree stays theirs and a desktop user's
# window does not run as root.

# Started through sudo by an ordinary user: starts the script again as that
# user. Usage: hv_become_invoking_user SCRIPT [ARGS...]
hv_become_invoking_user() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    echo "Running as $SUDO_USER, who typed the command; sudo is asked for where root is needed."
    exec runuser -u "$SUDO_USER" -- "$@"
  fi
}

# Runs a command as root: directly when root, else through sudo.
hv_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo -- "$@"
  fi
}
