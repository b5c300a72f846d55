#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it on this machine, starts the
# installed programs, validates the desktop entry and the metainfo, and removes the package again.
# Needs root or sudo; CI runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

cmake --preset package -DKOTREL_WERROR="$(scripts/warnings-as-errors.sh)" >/dev/null
cmake --build --preset package
rm -f build/package/kotrel-srt-translator_*.deb
cpack --preset package >/dev/null
debs=(build/package/kotrel-srt-translator_*.deb)
deb="$PWD/${debs[0]}"
echo "Package: $(basename "$deb"), $(stat -c %s "$deb") bytes, $(dpkg-deb -c "$deb" | grep -vc '/$') files"

fail() {
  echo "check-package: $*" >&2
  exit 1
}
# The library packages are computed; the fonts and Qt's own translations are only recommended.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt libraries"
[[ "$(dpkg-deb -f "$deb" Recommends)" == "fonts-noto-color-emoji, fonts-noto-cjk, qt6-translations-l10n" ]] ||
  fail "Recommends is not the two font packages and Qt's translations"

# Debian's own check of the package: what it calls errors fails this script, the rest is shown.
echo "lintian:"
command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps.sh installs it)"
lintian_output=$(lintian --fail-on none "$deb" 2>&1) || { echo "$lintian_output" >&2; fail "lintian did not run"; }
# Its note that it runs as root is left out.
lintian_output=$(grep -v '^running with root privileges' <<<"$lintian_output" || true)
if [[ -z "$lintian_output" ]]; then
  echo "  (nothing to report)"
else
  sed 's/^/  /' <<<"$lintian_output"
fi
if grep -q '^E: ' <<<"$lintian_output"; then fail "lintian reports errors"; fi

# The fonts are large and not needed for these checks, hence no recommended packages here.
export DEBIAN_FRONTEND=noninteractive
trap '"${sudo_cmd[@]}" apt-get remove --purge -y -qq kotrel-srt-translator >/dev/null' EXIT
"${sudo_cmd[@]}" apt-get install --reinstall -y -qq --no-install-recommends "$deb" >/dev/null

# Run from an empty folder, with the settings there too, so nothing comes from the source tree;
# the service address is a closed local port, so no check reaches the internet.
work=$(mktemp -d)
cd "$work"
export LOCALAPPDATA="$work" KOTREL_TRANSLATE_ENDPOINT=http://127.0.0.1:9 QT_QPA_PLATFORM=offscreen

version=$(/usr/bin/kotrel-srt-translate --version)
echo "$version"
[[ "$version" == kotrel-srt-translate\ [0-9]* ]] || fail "unexpected --version: $version"
# Read whole before looking into it: a reader that stops early would fail the program's output.
languages=$(/usr/bin/kotrel-srt-translate --list-languages)
grep -q $'^Vietnamese (vi)\tvi\tvi$' <<<"$languages" || fail "--list-languages lacks Vietnamese"

# The window keeps running until closed: still up after three seconds is a good start. An
# argument that is not a file is named on standard error.
rc=0
timeout 3 /usr/bin/kotrel-srt-translator --no-such-option 2>window.err || rc=$?
[[ $rc -eq 124 ]] || { cat window.err >&2; fail "the window ended early (exit $rc)"; }
grep -q 'ignored argument "--no-such-option"' window.err ||
  { cat window.err >&2; fail "the ignored argument was not named"; }
echo "window: started, ran 3 s"

desktop-file-validate /usr/share/applications/kotrel-srt-translator.desktop
# The program has no web domain of its own to form a reverse-DNS component ID from.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
  /usr/share/metainfo/kotrel-srt-translator.metainfo.xml
for page in kotrel-srt-translate kotrel-srt-translator; do
  [[ -f /usr/share/man/man1/$page.1.gz ]] || fail "the manual page of $page is missing"
done

cd - >/dev/null
rm -rf "$work"
"${sudo_cmd[@]}" apt-get remove --purge -y -qq kotrel-srt-translator >/dev/null
trap - EXIT
[[ ! -e /usr/bin/kotrel-srt-translator ]] || fail "the package did not remove its files"
echo "Package installed, checked and removed"
