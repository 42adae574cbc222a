#!/usr/bin/env bash
# check_exports.sh BINARY: the executable's dynamic symbol table defines the
# device access library's nine functions, and no other hv_ name.
set -u
want=$(printf '%s\n' hv_init hv_deinit hv_dev_list hv_open hv_close hv_r_info hv_r_param hv_w_param hv_relay | sort)
have=$(nm -D --defined-only "$1" | awk '$3 ~ /^hv_/ && $2 ~ /^[TW]$/ { print $3 }' | sort)
if [ "$have" != "$want" ]; then
  echo "exported hv_ functions differ:"; diff <(echo "$want") <(echo "$have"); exit 1
fi
echo "all nine hv_ functions exported"
