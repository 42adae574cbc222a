#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those
# that are missing, with root rights: directly as root, else through sudo.
# Usage: scripts/deps.sh [extra packages...]
set -euo pipefail
. "$(dirname "$0")/privilege.sh"
pkgs=(cmake g++ make pkg-config qtbase5-dev qttools5-dev qttools5-dev-tools
      libhidapi-dev libserialport-dev libgtest-dev iproute2 python3 "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Installing them needs root, and there is no sudo here: run this as root," >&2
  echo "or have root run: apt-get install ${missing[*]}" >&2
  exit 1
fi
[ "$(id -u)" -eq 0 ] || echo "Installing the missing Debian packages through sudo: ${missing[*]}"
hv_as_root apt-get update -qq
hv_as_root env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
