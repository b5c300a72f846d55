#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one.
#   scripts/fuzz.sh           replay the seed corpora once (quick; what CI does)
#   scripts/fuzz.sh SECONDS   fuzz each target for SECONDS; new inputs go to build/fuzz/work/
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-0}

cmake --preset fuzz -DKOTREL_WERROR="$(scripts/warnings-as-errors.sh)" >/dev/null
cmake --build --preset fuzz

status=0
for target in build/fuzz/fuzz/fuzz_*; do
  [[ -x "$target" && -f "$target" ]] || continue
  name=$(basename "$target")
  corpus="fuzz/corpus/${name#fuzz_}"
  if [[ "$seconds" -eq 0 ]]; then
    echo "== replaying $corpus with $name"
    "$target" -runs=0 "$corpus" || status=1
  else
    work="build/fuzz/work/${name#fuzz_}"
    mkdir -p "$work"
    echo "== fuzzing $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build/fuzz/" \
      "$work" "$corpus" || status=1
  fi
done
exit $status
