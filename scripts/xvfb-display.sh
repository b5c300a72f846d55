#!/usr/bin/env bash
# A virtual X display for running Windows window programs under Wine, which draws through X.
#   xvfb-display.sh start STATE   starts Xvfb on a free display and writes ":N" to STATE
#   xvfb-display.sh stop STATE    stops the Xvfb that STATE names and removes STATE
# Xvfb picks the free number itself (-displayfd), so parallel runs never share or race for one.
set -euo pipefail
action=${1:-}
state=${2:-}
[[ -n $state && ( $action == start || $action == stop ) ]] || {
  echo "usage: xvfb-display.sh start|stop STATE-FILE" >&2
  exit 2
}

stop() {
  if [[ -r $state.pid ]]; then
    kill "$(cat "$state.pid")" 2>/dev/null || true
  fi
  rm -f "$state" "$state.pid"
}

if [[ $action == stop ]]; then
  stop
  exit 0
fi

command -v Xvfb >/dev/null || {
  echo "xvfb-display: Xvfb is missing (scripts/install-deps.sh --windows installs it)" >&2
  exit 1
}
stop
number_file=$(mktemp)
# setsid: the server outlives this script and the test that started it.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
echo $! >"$state.pid"
for _ in $(seq 100); do
  [[ -s $number_file ]] && break
  sleep 0.1
done
number=$(tr -d '[:space:]' <"$number_file")
rm -f "$number_file"
[[ -n $number ]] || {
  stop
  echo "xvfb-display: Xvfb did not start" >&2
  exit 1
}
echo ":$number" >"$state"
echo ":$number"
