#!/usr/bin/env bash
# Installs what is missing (fonts included), builds the release program and starts its window.
# Run from anywhere; the program starts in the repository root, where it finds icon/icon.ico.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --runtime
cmake --preset release
cmake --build --preset release --target kotrel-srt-translator
exec build/release/src/ui/kotrel-srt-translator
