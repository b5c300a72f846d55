#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake --preset default -DKOTREL_WERROR="$(scripts/warnings-as-errors.sh)"
cmake --build --preset default
ctest --preset default
