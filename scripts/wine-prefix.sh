#!/usr/bin/env bash
# Runs a Wine prefix for a whole test run, apart from any test's output.
#   wine-prefix.sh start PREFIX [DISPLAY-FILE]  makes PREFIX ready (created if new) and keeps its
#                                               server running; its desktop on the X display
#                                               named in DISPLAY-FILE, or none
#   wine-prefix.sh stop PREFIX                  ends everything running in PREFIX
# Without this the first test of a run starts the server and Wine's services, which keep that
# test's output open, so ctest counts the whole run as that one test's time; and a server left
# from an earlier run would keep that run's display.
set -euo pipefail
action=${1:-}
prefix=${2:-}
display_file=${3:-}
[[ -n $prefix && ( $action == start || $action == stop ) ]] || {
  echo "usage: wine-prefix.sh start|stop PREFIX [DISPLAY-FILE]" >&2
  exit 2
}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$prefix WINEDEBUG=-all

"$wineserver" -k 2>/dev/null || true
[[ $action == stop ]] && exit 0

if [[ -n $display_file ]]; then
  DISPLAY=$(cat "$display_file")
  export DISPLAY
else
  unset DISPLAY
fi
mkdir -p "$prefix"
setsid "$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1 || {
  echo "wine-prefix: Wine could not start in $prefix" >&2
  exit 1
}
