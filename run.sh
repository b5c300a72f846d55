#!/usr/bin/env bash
# Installs what is missing (fonts included), builds the release program and starts its window.
# Run from anywhere; an argument is handed on (one .srt file to open, relative to your folder).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
(
  cd "$root"
  scripts/install-deps.sh --runtime
  cmake --preset release
  cmake --build --preset release --target kotrel-srt-translator
)
exec "$root/build/release/src/ui/kotrel-srt-translator" "$@"
