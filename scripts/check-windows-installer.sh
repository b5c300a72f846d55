#!/usr/bin/env bash
# Makes the Windows installer from the windows-full build (cpack, NSIS), installs it silently
# under Wine into a new Wine prefix, checks that both programs, their DLLs and Qt's plugins are in
# the installed folder with the Start-menu entry and the "Open With" registration, starts both
# programs from there (the command line translating a file with a Vietnamese name against the
# local fake service, the window for a few seconds in Xvfb), and uninstalls it silently again.
# Needs the windows-full build (cmake --build --preset windows-full); CI runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts=$PWD/scripts
build=build/windows-full
fail() {
  echo "check-windows-installer: $*" >&2
  exit 1
}
[[ -f $build/CPackConfig.cmake ]] || fail "no windows-full build: cmake --preset windows-full first"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

rm -f "$build"/kotrel-srt-translator-*-win64.exe
(cd "$build" && cpack >/dev/null)
installers=("$build"/kotrel-srt-translator-*-win64.exe)
installer=$(readlink -f "${installers[0]}")
[[ -f $installer ]] || fail "cpack made no installer"
echo "Installer: $(basename "$installer"), $(stat -c %s "$installer") bytes"

# A prefix of its own, so nothing installed before counts; no WINEPATH, so the programs find
# their DLLs and plugins in their own folder only, as on a Windows machine without them.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
unset WINEPATH QT_QPA_PLATFORM
service_pid=
cleanup() {
  [[ -z $service_pid ]] || kill "$service_pid" 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  "$scripts/xvfb-display.sh" stop "$work/display"
  rm -rf "$work"
}
trap cleanup EXIT
# Everything runs with a desktop on an X display of its own, as on Windows: Wine sets up a prefix's
# desktop when its first program starts, and a desktop set up without a display would leave the
# window invisible later.
DISPLAY=$("$scripts/xvfb-display.sh" start "$work/display")
export DISPLAY

# NSIS takes /D= last and unquoted, and Wine quotes an argument with blanks: a folder without.
folder_name=KotrelSRTTranslatorCheck
"$wine" "$installer" /S "/D=C:\\$folder_name" >/dev/null 2>&1 || fail "the installer failed"
"$wineserver" -w
installed=$WINEPREFIX/drive_c/$folder_name
for file in kotrel-srt-translator.exe kotrel-srt-translate.exe Uninstall.exe \
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll icuuc72.dll icuin72.dll icudt72.dll libcurl.dll \
  libsqlite3-0.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll \
  platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_zh_CN.qm; do
  [[ -f $installed/$file ]] || fail "$file is not in the installed folder"
done
echo "Installed: $(find "$installed" -type f | wc -l) files, $(du -sh "$installed" | cut -f1)"
links=$(find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name '*.lnk' | grep -c 'Kotrel SRT Translator' || true)
[[ $links -ge 1 ]] || fail "no Start-menu entry"
open_with=$("$wine" reg query \
  'HKLM\Software\Classes\Applications\kotrel-srt-translator.exe\shell\open\command' 2>/dev/null ||
  "$wine" reg query \
    'HKCU\Software\Classes\Applications\kotrel-srt-translator.exe\shell\open\command' 2>/dev/null ||
  true)
grep -q 'kotrel-srt-translator.exe' <<<"$open_with" || fail "the window is not offered in Open With"

cd "$installed"
version=$("$wine" ./kotrel-srt-translate.exe --version 2>/dev/null | tr -d '\r')
echo "$version"
[[ "$version" == kotrel-srt-translate\ [0-9]* ]] || fail "unexpected --version: $version"

# A translation through the real client, against the fake service on 127.0.0.1 when the Linux
# build has it (./test.sh builds it), of a file with a Vietnamese name: written with CR LF.
service=$OLDPWD/build/debug/bench/fake_translation_service
if [[ -x $service ]]; then
  "$service" none >"$work/service.out" 2>&1 &
  service_pid=$!
  for _ in $(seq 50); do [[ -s $work/service.out ]] && break; sleep 0.1; done
  url=$(head -1 "$work/service.out")
  printf '1\n00:00:01,000 --> 00:00:02,000\nXin chào\n\n2\n00:00:03,000 --> 00:00:04,000\nHẹn gặp lại\n' \
    >"$work/Tập 1.srt"
  KOTREL_TRANSLATE_ENDPOINT=$url KOTREL_CACHE=off "$wine" ./kotrel-srt-translate.exe -t en \
    --pause-ms 0 "Z:$work/Tập 1.srt" >/dev/null 2>"$work/cli.err" ||
    { cat "$work/cli.err" >&2; fail "the command line failed"; }
  out="$work/Tập 1_en.srt"
  [[ -f $out ]] || fail "no 'Tập 1_en.srt' written"
  grep -q 'en:XIN CH' "$out" || fail "the output holds no translation"
  [[ $(grep -c $'\r$' "$out") -eq $(wc -l <"$out") ]] || fail "the output's lines do not end in CR LF"
  echo "command line: translated 'Tập 1.srt' into 'Tập 1_en.srt' (CR LF)"
  kill "$service_pid"
  service_pid=
fi

# The window, with the Windows platform plugin it was installed with, on a display of its own:
# it must show its window on the display (Wine is slow to start a program the first time in a
# new prefix), stay up a few seconds more while it lays out and paints, and not crash. A crashed
# program waits in Wine's debugger, so "still running" alone proves nothing: Wine's report says
# whether it crashed. KOTREL_SCREENSHOT=file.png keeps a picture of the display.
"$wine" ./kotrel-srt-translator.exe >/dev/null 2>"$work/window.err" &
window_pid=$!
disown "$window_pid"  # ended below by ending Wine; no job report for it
shown=
for _ in $(seq 180); do
  kill -0 "$window_pid" 2>/dev/null || break
  if xwininfo -root -tree 2>/dev/null | grep -q '"Kotrel SRT Translator"'; then
    shown=1
    break
  fi
  sleep 1
done
[[ -n $shown ]] && sleep 5
[[ -z ${KOTREL_SCREENSHOT:-} ]] || import -window root "$KOTREL_SCREENSHOT"
running=
kill -0 "$window_pid" 2>/dev/null && running=1
"$wineserver" -k 2>/dev/null || true
if grep -q "Unhandled" "$work/window.err"; then
  grep "Unhandled" "$work/window.err" | head -1 >&2
  fail "the window crashed under Wine"
fi
[[ -n $running ]] || { cat "$work/window.err" >&2; fail "the window ended early"; }
[[ -n $shown ]] || fail "the window did not show on the display within 180 s"
echo "window: started from the installed folder, shown, still running 5 s later"
cd - >/dev/null

"$wine" "$installed/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
"$wineserver" -w
# The uninstaller runs on from a copy of itself; give it time to remove the folder.
for _ in $(seq 60); do [[ -e $installed/kotrel-srt-translator.exe ]] || break; sleep 0.5; done
[[ ! -e $installed/kotrel-srt-translator.exe ]] || fail "the uninstaller left the programs"
echo "Installer installed, checked and uninstalled silently"
