#!/usr/bin/env bash
# Builds the libraries the Windows programs need (SQLite, libcurl with Schannel, ICU, and Qt's
# Core, Gui, Widgets and Test with the windows/offscreen/minimal platform plugins) for mingw-w64
# from Debian's source packages, Debian's patches applied, into a cache outside the clone:
#   ${KOTREL_WINDOWS_DEPS_CACHE:-~/.cache/kotrel-windows-deps}/<hash of this script>
# That folder appears only when every library is in it (the work happens in <hash>.partial and is
# renamed at the end), so a folder that exists is complete; a second run then does nothing.
# An interrupted run resumes: each library finished in <hash>.partial leaves a stamp there.
#
# Usage: scripts/build-windows-deps.sh [--print-prefix] [library...]
#   library: sqlite curl icu qt (default: all, in that order); naming some builds only those,
#   so two runs can share the work (the last to finish renames the folder).
#   --print-prefix prints the complete folder and exits 0 if it exists, 1 otherwise.
# Heavy: run it under `nice -n 19 ionice -c3` on a shared machine; JOBS sets the parallelism
# (default: the number of cores).
set -euo pipefail

script_path=$(readlink -f "${BASH_SOURCE[0]}")
cache_root=${KOTREL_WINDOWS_DEPS_CACHE:-$HOME/.cache/kotrel-windows-deps}
# The recipe is this script: any change to it gives a new folder.
recipe_hash=$(sha256sum "$script_path" | cut -c1-16)
prefix=$cache_root/$recipe_hash
partial=$prefix.partial
work=$cache_root/work/$recipe_hash
logs=$cache_root/logs
jobs=${JOBS:-$(nproc)}

all_libraries=(sqlite curl icu qt)
# Debian 12's versions; apt-get source fetches exactly these.
declare -A source_package=([sqlite]=sqlite3 [curl]=curl [icu]=icu [qt]=qt6-base)
declare -A source_version=([sqlite]=3.40.1-2+deb12u2 [curl]=7.88.1-10+deb12u15 [icu]=72.1-3+deb12u1
                           [qt]=6.4.2+dfsg-10)

if [[ "${1:-}" == "--print-prefix" ]]; then
  echo "$prefix"
  [[ -d "$prefix" ]]
  exit
fi
if [[ -d "$prefix" ]]; then
  echo "Windows dependencies complete in $prefix"
  exit 0
fi
libraries=("$@")
[[ ${#libraries[@]} -gt 0 ]] || libraries=("${all_libraries[@]}")
for lib in "${libraries[@]}"; do
  [[ -v "source_package[$lib]" ]] || { echo "unknown library: $lib" >&2; exit 2; }
done

host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
for tool in "$cc" "$cxx" "$host-windres" cmake ninja make tclsh dpkg-source pkgdata; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing: run scripts/install-deps.sh --windows" >&2
    exit 1
  }
done
[[ -x /usr/lib/qt6/libexec/moc || -x /usr/lib/qt6/bin/moc ]] || {
  echo "Debian's Qt 6 tools are missing (qt6-base-dev-tools): run scripts/install-deps.sh" >&2
  exit 1
}

mkdir -p "$partial" "$work" "$logs"
log() { echo "[$(date -u +%H:%M:%S)] $*"; }

# apt-get source needs a deb-src entry: one beside apt's own Debian entry, same mirror, suites
# and components.
ensure_deb_src() {
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ ||
     grep -qs '^deb-src ' /etc/apt/sources.list; then
    return
  fi
  local sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  log "Adding a deb-src entry for Debian's mirror"
  sed -n '/^Types:/,$p' /etc/apt/sources.list.d/debian.sources |
    sed 's/^Types: deb$/Types: deb-src/' |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
}

# Unpacks a source package (with Debian's patches) once; prints its folder.
fetch_source() {
  local lib=$1 package=${source_package[$1]} version=${source_version[$1]}
  local dir=$cache_root/src/$package-$version
  if [[ ! -e "$dir/.unpacked" ]]; then
    ensure_deb_src
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq "$package=$version" >/dev/null) || {
      echo "apt-get source $package=$version failed; if the mirror moved on, set the version" \
        "in source_version (a new recipe, so a new cache folder)" >&2
      return 1
    }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -1
}

toolchain=$work/toolchain.cmake
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH $partial /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# SQLite: the amalgamation made from Debian's source tree on the build machine, compiled into
# one DLL with the options Debian's own package uses for its features.
build_sqlite() {
  local src build=$work/sqlite
  src=$(fetch_source sqlite)
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" && "$src/configure" --quiet >/dev/null && make -s sqlite3.c sqlite3.h)
  local defines=(-DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE
                 -DSQLITE_ENABLE_JSON1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_THREADSAFE=1
                 -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_DBSTAT_VTAB
                 "-DSQLITE_API=__declspec(dllexport)")
  mkdir -p "$partial/bin" "$partial/lib" "$partial/include"
  "$cc" -O2 -shared "${defines[@]}" "$build/sqlite3.c" -o "$partial/bin/libsqlite3-0.dll" \
    -Wl,--out-implib,"$partial/lib/libsqlite3.dll.a"
  cp "$build/sqlite3.h" "$src/src/sqlite3ext.h" "$partial/include/" 2>/dev/null ||
    cp "$build/sqlite3.h" "$partial/include/"
}

# libcurl: Windows' own TLS (Schannel) and certificate store, so it needs no OpenSSL nor a
# certificate bundle; only HTTP(S), which is all the client speaks.
build_curl() {
  local src build=$work/curl
  src=$(fetch_source curl)
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$partial" -DBUILD_SHARED_LIBS=ON \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_USE_SCHANNEL=ON \
    -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_DISABLE_LDAP=ON \
    -DHTTP_ONLY=ON
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

# ICU: cross building needs ICU's tools for the build machine (they package the data library
# from the prebuilt data archive). Debian's icu-devtools of the same version serve, laid out as
# the build folder ICU's cross build expects, which saves building ICU a second time.
build_icu() {
  local src host_tools=$work/icu-host build=$work/icu
  src=$(fetch_source icu)
  local devtools
  devtools=$(dpkg-query -W -f='${Version}' icu-devtools 2>/dev/null || true)
  if [[ "$devtools" != "${source_version[icu]}" ]]; then
    echo "the ICU cross build needs icu-devtools ${source_version[icu]}, not '$devtools'" >&2
    return 1
  fi
  local options=(--disable-tests --disable-samples --disable-extras --disable-layoutex)
  rm -rf "$host_tools" && mkdir -p "$host_tools/bin" "$host_tools/lib"
  (cd "$host_tools" && "$src/source/configure" "${options[@]}" >/dev/null &&
    make config/icucross.mk config/icucross.inc)
  local tool
  for tool in $(dpkg -L icu-devtools | grep -E '/s?bin/'); do ln -s "$tool" "$host_tools/bin/"; done
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" &&
    CC=$cc CXX=$cxx "$src/source/configure" --host=$host --with-cross-build="$host_tools" \
      --prefix="$partial" --enable-shared --disable-static "${options[@]}" --disable-tools \
      --with-data-packaging=library &&
    make -j "$jobs" && make install)
}

# Qt: Debian's host Qt tools (moc, uic, rcc) of the same version serve the cross build. Debian's
# tarball lacks the bundled wintab.h, hence no tablet events; OpenGL stays on because 6.4.2's
# Windows platform plugin does not compile without it.
build_qt() {
  local src build=$work/qt
  src=$(fetch_source qt)
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$partial" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF \
    -DFEATURE_opengl=ON -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

for lib in "${libraries[@]}"; do
  stamp=$partial/.built-$lib
  if [[ -e "$stamp" ]]; then
    log "$lib: already built"
    continue
  fi
  log "$lib: building (log: $logs/$recipe_hash-$lib.log)"
  start=$(date +%s)
  if ! "build_$lib" >"$logs/$recipe_hash-$lib.log" 2>&1; then
    log "$lib: FAILED; the end of its log:"
    tail -n 30 "$logs/$recipe_hash-$lib.log" >&2
    exit 1
  fi
  touch "$stamp"
  log "$lib: done in $(($(date +%s) - start)) s"
done

# The last run to finish publishes the folder; the lock keeps two runs from doing it at once.
exec 9>"$cache_root/.lock-$recipe_hash"
flock 9
for lib in "${all_libraries[@]}"; do
  if [[ ! -e "$partial/.built-$lib" ]]; then
    log "Not complete yet (no $lib); $partial holds what is built"
    exit 0
  fi
done
# mingw's runtime DLLs, which the compilers' output and Qt's DLLs need beside them on Windows.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$("$cxx" -print-file-name="$dll")" "$partial/bin/"
done
mv "$partial" "$prefix"
rm -rf "$work"
log "Windows dependencies complete in $prefix ($(du -sh "$prefix" | cut -f1))"
