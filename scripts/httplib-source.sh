#!/usr/bin/env bash
# Prints the folder holding cpp-httplib's whole header (declarations and implementation) for the
# Windows build's fake translation server. Debian's libcpp-httplib-dev installs the header split,
# its implementation compiled into a Linux library, so the cross build takes the header from the
# source package of the same version instead: fetched once with apt-get source into the cache
# of scripts/build-windows-deps.sh (which adds the deb-src entry apt-get source needs).
set -euo pipefail

cache_root=${KOTREL_WINDOWS_DEPS_CACHE:-$HOME/.cache/kotrel-windows-deps}
version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev 2>/dev/null) || {
  echo "libcpp-httplib-dev is not installed: run scripts/install-deps.sh" >&2
  exit 1
}
dir=$cache_root/src/cpp-httplib-$version
if [[ ! -e "$dir/.unpacked" ]]; then
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && apt-get source -qq "cpp-httplib=$version" >/dev/null 2>&1) || {
    echo "apt-get source cpp-httplib=$version failed (it needs a deb-src entry:" \
      "scripts/build-windows-deps.sh adds one)" >&2
    exit 1
  }
  touch "$dir/.unpacked"
fi
header=$(find "$dir" -mindepth 2 -maxdepth 2 -name httplib.h | head -1)
[[ -n "$header" ]] || { echo "no httplib.h in $dir" >&2; exit 1; }
dirname "$header"
