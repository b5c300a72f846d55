#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need; quick when all are present.
# Usage: scripts/install-deps.sh [--runtime] [--windows]
#   --runtime adds the fonts the window needs; --windows the mingw-w64 cross compiler, Wine and
#   the tools of the Windows builds (windows-wine, windows-full).
set -euo pipefail

packages=(build-essential clang libclang-rt-14-dev cmake ninja-build pkg-config qt6-base-dev libcurl4-openssl-dev
          libsqlite3-dev libicu-dev nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libcpp-httplib-dev
          libbenchmark-dev fonts-dejavu-core
          # The layout check of the sources (scripts/check-format.sh).
          clang-format
          # The Windows library cache's archive (scripts/build-windows-deps.sh --pack/--unpack) and
          # its test.
          zstd
          # The Debian package: its library dependencies, Debian's check of the package (lintian)
          # and the checks of what it installs.
          dpkg-dev file lintian desktop-file-utils appstream)
for arg in "$@"; do
  case "$arg" in
    # Without these the emoji in the labels and the Chinese interface render as boxes; Qt's own
    # texts (file dialogs, standard buttons) in Chinese come from qt6-translations-l10n.
    --runtime) packages+=(fonts-noto-color-emoji fonts-noto-cjk qt6-translations-l10n) ;;
    # The POSIX thread model of mingw-w64 gives std::thread; GoogleTest builds from libgtest-dev's
    # sources (/usr/src/googletest). scripts/build-windows-deps.sh needs tcl (SQLite's
    # amalgamation), icu-devtools (ICU's cross build) and nsis (the installer); the installer's
    # check starts the installed window in xvfb (x11-utils: xwininfo sees it); the installation
    # carries Qt's Chinese texts from qt6-translations-l10n.
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine64 tcl icu-devtools nsis xvfb x11-utils
                          qt6-translations-l10n) ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
