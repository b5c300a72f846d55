#!/usr/bin/env bash
# A one-cue job of the real kotrel-srt-translate, as a whole process, next to one curl request
# for the same text to the same fake service on 127.0.0.1 in the same run: what a job costs
# beyond the one round trip it needs (start-up, the language-free path, exit).
#   bench/one-cue-job.sh [RUNS]      default: 50; prints the median and mean wall time of each
# Needs the release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/release/src/cli/kotrel-srt-translate
fake=build/release/bench/fake_translation_service
for program in "$cli" "$fake"; do
  [[ -x "$program" ]] || { echo "missing $program: build the release preset first" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 1; }
runs=${1:-50}

unset KOTREL_GOOGLE_API_KEY
work=$(mktemp -d)
coproc FAKE { exec "$fake" none; }
trap 'kill -TERM "$FAKE_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
read -r url <&"${FAKE[0]}"
# Never anything but this machine: an empty endpoint would mean Google's own.
[[ $url == http://127.0.0.1:* ]] || { echo "the fake service did not start" >&2; exit 1; }
printf '1\n00:00:01,000 --> 00:00:02,000\nHello there.\n\n' >"$work/one.srt"

now() { date +%s%N; }
job_ns=() curl_ns=()
for ((i = 0; i < runs; i++)); do
  start=$(now)
  KOTREL_TRANSLATE_ENDPOINT=$url "$cli" --no-cache --pause-ms 0 -q -o "$work/out.srt" \
    "$work/one.srt" >/dev/null 2>&1
  job_ns+=($(($(now) - start)))
  start=$(now)
  curl -s -o /dev/null "$url/translate_a/single?client=gtx&sl=auto&tl=vi&dt=t&q=Hello%20there."
  curl_ns+=($(($(now) - start)))
done

summary() {  # NAME NS...
  local name=$1
  shift
  printf '%s\n' "$@" | sort -n | awk -v name="$name" '
    { v[NR] = $1; sum += $1 }
    END { printf "%-26s median %7.1f ms   mean %7.1f ms   (%d runs)\n", name,
          v[int((NR + 1) / 2)] / 1e6, sum / NR / 1e6, NR }'
}
summary "one-cue job (process)" "${job_ns[@]}"
summary "one curl request" "${curl_ns[@]}"
