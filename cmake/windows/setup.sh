#!/usr/bin/env bash
# Installs what the Windows cross-build needs on a Debian machine: the MinGW-w64 tool
# chain, Wine, and a deb-src twin of the machine's Debian entry so that `apt-get source`
# can fetch the libraries that have no MinGW package. A no-op once everything is in.
set -euo pipefail

packages="$*"
src_list=/etc/apt/sources.list.d/trelvik-deb-src.sources
src_list_old=/etc/apt/sources.list.d/trelvik-deb-src.list
need_update=0

# The deb-src twin: every Debian binary entry again, as source. Deb822 files and
# one-line lists are both read; entries of other vendors are left alone.
if [ ! -f "$src_list" ] && [ ! -f "$src_list_old" ] && ! grep -rqs '^\(Types:.*deb-src\|deb-src\)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  twins=$(for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk 'BEGIN { RS=""; ORS="\n\n" }
                 /URIs:[^\n]*debian/ && /Types:[ \t]*deb([ \t]|\n|$)/ { sub(/Types:[ \t]*deb/, "Types: deb-src"); print }' "$f"
          done)
  if [ -n "$twins" ]; then
    printf '%s\n' "$twins" > "$src_list"
  else
    lines=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -E '^deb[[:space:]].*debian' | sed 's/^deb[[:space:]]/deb-src /' || true)
    [ -n "$lines" ] || { echo "no Debian apt entry to twin as deb-src" >&2; exit 1; }
    printf '%s\n' "$lines" > "$src_list_old"
  fi
  need_update=1
fi

missing=$(for p in $packages; do dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"; done)
if [ -n "$missing" ] || [ "$need_update" = 1 ]; then
  apt-get update
fi
if [ -n "$missing" ]; then
  echo "installing:" $missing
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
