#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need; quick when all are present.
# Usage: scripts/install-deps.sh [--runtime]   (--runtime adds the fonts the window needs)
set -euo pipefail

packages=(build-essential clang libclang-rt-14-dev cmake ninja-build pkg-config qt6-base-dev libcurl4-openssl-dev
          libsqlite3-dev libicu-dev nlohmann-json3-dev libgtest-dev libgmock-dev libcpp-httplib-dev
          libbenchmark-dev fonts-dejavu-core
          # The Debian package: its library dependencies and the checks of what it installs.
          dpkg-dev file desktop-file-utils appstream)
if [[ "${1:-}" == "--runtime" ]]; then
  # Without these the emoji in the labels and the Chinese interface render as boxes.
  packages+=(fonts-noto-color-emoji fonts-noto-cjk)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
