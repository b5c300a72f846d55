# The recipe of the Windows libraries: which Debian source packages, at which versions, and how
# each is built for mingw-w64. scripts/build-windows-deps.sh sources this file and names its
# cache folder and archives by this file's hash, so any change here is a new cache; the driver
# around it (packing, unpacking, messages) can change without rebuilding anything.
# shellcheck shell=bash
# The driver reads the tables below and sets the folders, compilers and job count they use.
# shellcheck disable=SC2034,SC2154

# In the order they are built.
all_libraries=(sqlite curl icu qt uchardet)
# Debian 12's versions; apt-get source fetches exactly these.
declare -A source_package=([sqlite]=sqlite3 [curl]=curl [icu]=icu [qt]=qt6-base [uchardet]=uchardet)
declare -A source_version=([sqlite]=3.40.1-2+deb12u2 [curl]=7.88.1-10+deb12u15 [icu]=72.1-3+deb12u1
                           [qt]=6.4.2+dfsg-10 [uchardet]=0.0.7-1)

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
    CC=$cc CXX=$cxx "$src/source/configure" --host="$host" --with-cross-build="$host_tools" \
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

# uchardet: the second opinion on a legacy file's code page, beside ICU's detector.
build_uchardet() {
  local src build=$work/uchardet
  src=$(fetch_source uchardet)
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$partial" -DBUILD_SHARED_LIBS=ON \
    -DBUILD_BINARY=OFF -DBUILD_STATIC=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

# Once every library is in: mingw's runtime DLLs, which the compilers' output and Qt's DLLs need
# beside them on Windows.
finish_prefix() {
  local dll
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$("$cxx" -print-file-name="$dll")" "$partial/bin/"
  done
}
