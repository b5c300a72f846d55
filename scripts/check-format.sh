#!/usr/bin/env bash
# Fails when a C++ source differs from the layout of .clang-format and names the files that do.
# Fix them with: git ls-files '*.cpp' '*.hpp' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
echo "every C++ source follows .clang-format"
