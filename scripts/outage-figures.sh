#!/usr/bin/env bash
# Requests and time to the outcome of a real kotrel-srt-translate job, at real timings (retry
# waits, the 30 s request timeout and the 300 ms batch pause as shipped), while the service is down
# in each way: refused connections, HTTP 500, HTTP 429 (without and with a Retry-After of an hour),
# dropped connections, a service that takes the request and never answers, and Google's
# unusual-traffic block of the gtx client alone (the job goes on with dict-chrome-ex) and of every
# keyless client. Everything runs on 127.0.0.1 against bench/fake_service.cpp.
#   scripts/outage-figures.sh [CUES ...]      default: 200 2000
# Needs the release build (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
cli=build/release/src/cli/kotrel-srt-translate
fake=build/release/bench/fake_translation_service
for program in "$cli" "$fake"; do
  [[ -x "$program" ]] || { echo "missing $program: build the release preset first" >&2; exit 1; }
done
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(200 2000)

unset KOTREL_GOOGLE_API_KEY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_srt() {  # CUES FILE
  local i
  for ((i = 1; i <= $1; i++)); do
    printf '%d\n00:00:01,000 --> 00:00:02,000\nLine number %d of the film.\n\n' "$i" "$i"
  done >"$2"
}

# A port on 127.0.0.1 where nothing listens: the fake's own, once it has ended.
closed_port_url() {
  local url
  coproc FAKE { exec "$fake" none; }
  read -r url <&"${FAKE[0]}"
  kill -TERM "$FAKE_PID"
  wait "$FAKE_PID" || true
  echo "$url"
}

printf '%-11s %6s %46s %8s %7s  %s\n' outage cues "requests (per client)" seconds status "outcome (the job's last error)"
for cues in "${sizes[@]}"; do
  input="$work/film_$cues.srt"
  make_srt "$cues" "$input"
  for kind in refused 500 429 429-hour dropped stall gtx-blocked all-blocked; do
    rm -f "$work/film_${cues}_vi.srt"
    if [[ $kind == refused ]]; then
      url=$(closed_port_url)
    else
      coproc FAKE { exec "$fake" "$kind"; }
      read -r url <&"${FAKE[0]}"
    fi
    # Never anything but this machine: an empty endpoint would mean Google's own.
    [[ $url == http://127.0.0.1:* ]] || { echo "the fake service did not start" >&2; exit 1; }
    start=$(date +%s.%N)
    status=0
    if [[ $kind == refused ]] && command -v strace >/dev/null; then
      # Nothing answers to count requests: count the connection attempts instead.
      KOTREL_TRANSLATE_ENDPOINT=$url strace -f -qq -e trace=connect -o "$work/connects" \
        "$cli" -q "$input" >/dev/null 2>"$work/log" || status=$?
      requests="$(grep -c "sin_port=htons(${url##*:})" "$work/connects" || true) connects"
    else
      KOTREL_TRANSLATE_ENDPOINT=$url "$cli" -q "$input" >/dev/null 2>"$work/log" || status=$?
      requests=?
    fi
    end=$(date +%s.%N)
    if [[ $kind != refused ]]; then
      kill -TERM "$FAKE_PID"
      read -r line <&"${FAKE[0]}"
      requests=${line#requests: }
      read -r line <&"${FAKE[0]}"
      requests="$requests (${line#by client: })"
      wait "$FAKE_PID" || true
    fi
    printf '%-11s %6d %46s %8.1f %7d  %s\n' "$kind" "$cues" "$requests" \
      "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$status" \
      "$(tail -n 1 "$work/log" | sed 's/^.*Last error: //' | cut -c1-100)"
  done
done
