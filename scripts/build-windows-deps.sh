#!/usr/bin/env bash
# Builds the libraries the Windows programs need (SQLite, libcurl with Schannel, ICU, Qt's Core,
# Gui, Widgets and Test with the windows/offscreen/minimal platform plugins, and uchardet) for
# mingw-w64 from Debian's source packages, Debian's patches applied, into a cache outside the clone:
#   ${KOTREL_WINDOWS_DEPS_CACHE:-~/.cache/kotrel-windows-deps}/<recipe hash>
# The recipe is scripts/windows-deps-recipe.sh; its hash names the folder and the archives.
# That folder appears only when every library is in it (the work happens in <hash>.partial and is
# renamed at the end), so a folder that exists is complete; a second run then does nothing.
# An interrupted run resumes: each library finished in <hash>.partial leaves a stamp there.
#
# Usage: scripts/build-windows-deps.sh [library...]
#          library: sqlite curl icu qt uchardet (default: all, in that order); naming some builds
#          only those, so two runs can share the work (the last to finish renames the folder).
#        scripts/build-windows-deps.sh --print-prefix
#          prints the complete folder; exits 0 if it exists, 1 otherwise.
#        scripts/build-windows-deps.sh --archive-name
#          prints the name an archive of this recipe has.
#        scripts/build-windows-deps.sh --pack FOLDER-OR-FILE
#          writes the complete folder as one archive (tar + zstd, the same bytes for the same
#          files); given a folder, the archive gets its own name in it.
#        scripts/build-windows-deps.sh --unpack FILE
#          checks the archive against this recipe and the checksums stored in it, and only then
#          puts it in the cache; a mismatching archive is refused (exit 1) and never used.
#        scripts/build-windows-deps.sh --find-archive
#          looks for an archive of this recipe in $KOTREL_WINDOWS_DEPS_ARCHIVE (a file or a folder)
#          and in ../shared/windows-deps/ beside the clone (the team's shared folder;
#          KOTREL_WINDOWS_DEPS_SHARED names another); prints the first found, exits 1 if none.
# Heavy: run it under `nice -n 19 ionice -c3` on a shared machine; JOBS sets the parallelism
# (default: the number of cores).
set -euo pipefail

script_dir=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
recipe=$script_dir/windows-deps-recipe.sh
cache_root=${KOTREL_WINDOWS_DEPS_CACHE:-$HOME/.cache/kotrel-windows-deps}
recipe_hash=$(sha256sum "$recipe" | cut -c1-16)
prefix=$cache_root/$recipe_hash
partial=$prefix.partial
work=$cache_root/work/$recipe_hash
logs=$cache_root/logs
jobs=${JOBS:-$(nproc)}
archive_name=kotrel-windows-deps-$recipe_hash.tar.zst
# Inside the folder: the recipe's hash, and a checksum of every other file in it.
recipe_stamp=.recipe
checksums=.sha256sums

host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix
# shellcheck source-path=SCRIPTDIR source=windows-deps-recipe.sh
source "$recipe"

log() { echo "[$(date -u +%H:%M:%S)] $*"; }
fail() { echo "$*" >&2; exit 1; }

# The checksums of every file in folder $1 but the checksum list itself, in a fixed order.
sum_folder() {
  (cd "$1" && find . -type f ! -name "$checksums" -print0 | LC_ALL=C sort -z |
    xargs -0 -r sha256sum)
}

pack() {
  local target=$1 out
  [[ -d "$prefix" ]] || fail "Nothing to pack: $prefix does not exist (build it first)."
  if [[ -d "$target" ]]; then out=$target/$archive_name; else out=$target; fi
  [[ "$(basename "$out")" == *"$recipe_hash"* ]] ||
    fail "The archive's name must hold the recipe's hash $recipe_hash (try $archive_name)."
  command -v zstd >/dev/null || fail "zstd is missing: run scripts/install-deps.sh --windows"
  echo "$recipe_hash" >"$prefix/$recipe_stamp"
  sum_folder "$prefix" >"$prefix/$checksums"
  local tmp
  tmp=$(mktemp "$out.XXXXXX")
  # Sorted names, one time, owner and mode rules: the same files give the same bytes.
  if ! tar -C "$cache_root" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
      --mode=u+rwX,go+rX,go-w --format=gnu -cf - "$recipe_hash" | zstd -q -19 -T0 -o "$tmp" -f; then
    rm -f "$tmp"
    fail "Packing failed; nothing was written to $out."
  fi
  mv -f "$tmp" "$out"
  log "Packed $prefix into $out ($(du -h "$out" | cut -f1))"
}

unpack() {
  local file=$1
  [[ -f "$file" && -r "$file" ]] || fail "Not a readable archive: $file"
  [[ "$(basename "$file")" == *"$recipe_hash"* ]] ||
    fail "Refused $file: its name does not hold this recipe's hash $recipe_hash; it was made from another recipe."
  command -v zstd >/dev/null || fail "zstd is missing: run scripts/install-deps.sh --windows"
  if [[ -d "$prefix" ]]; then
    log "Windows dependencies already complete in $prefix; $file not needed"
    return
  fi
  mkdir -p "$cache_root"
  # Global, for the exit trap.
  unpack_tmp=$(mktemp -d "$cache_root/.unpack-XXXXXX")
  trap 'rm -rf "$unpack_tmp"' EXIT
  local tmp=$unpack_tmp start=$SECONDS
  # Only the one folder the archive must hold is taken out of it, never a path outside the cache.
  if ! zstd -q -d -c "$file" | tar -C "$tmp" --no-same-owner -xf - "$recipe_hash"; then
    fail "Refused $file: it is damaged or does not hold the folder $recipe_hash/."
  fi
  [[ "$(cat "$tmp/$recipe_hash/$recipe_stamp" 2>/dev/null)" == "$recipe_hash" ]] ||
    fail "Refused $file: it was not packed from recipe $recipe_hash."
  [[ -f "$tmp/$recipe_hash/$checksums" ]] || fail "Refused $file: it holds no checksums."
  if ! cmp -s <(sum_folder "$tmp/$recipe_hash") "$tmp/$recipe_hash/$checksums"; then
    fail "Refused $file: its files do not match the checksums stored in it."
  fi
  mv "$tmp/$recipe_hash" "$prefix"
  log "Unpacked $file into $prefix in $((SECONDS - start)) s ($(du -sh "$prefix" | cut -f1))"
}

find_archive() {
  local places=() place
  [[ -n "${KOTREL_WINDOWS_DEPS_ARCHIVE:-}" ]] && places+=("$KOTREL_WINDOWS_DEPS_ARCHIVE")
  places+=("${KOTREL_WINDOWS_DEPS_SHARED:-$script_dir/../../shared/windows-deps}")
  for place in "${places[@]}"; do
    if [[ -f "$place" ]]; then
      echo "$place"
      return
    fi
    if [[ -f "$place/$archive_name" ]]; then
      readlink -f "$place/$archive_name"
      return
    fi
  done
  return 1
}

case "${1:-}" in
  --print-prefix)
    echo "$prefix"
    [[ -d "$prefix" ]]
    exit ;;
  --archive-name) echo "$archive_name"; exit ;;
  --pack) [[ $# -eq 2 ]] || fail "usage: $0 --pack FOLDER-OR-FILE"; pack "$2"; exit ;;
  --unpack) [[ $# -eq 2 ]] || fail "usage: $0 --unpack FILE"; unpack "$2"; exit ;;
  --find-archive) find_archive; exit ;;
  -*) echo "unknown option: $1" >&2; exit 2 ;;
esac

if [[ -d "$prefix" ]]; then
  echo "Windows dependencies complete in $prefix"
  exit 0
fi
libraries=("$@")
[[ ${#libraries[@]} -gt 0 ]] || libraries=("${all_libraries[@]}")
for lib in "${libraries[@]}"; do
  [[ -v "source_package[$lib]" ]] || { echo "unknown library: $lib" >&2; exit 2; }
done

for tool in "$cc" "$cxx" "$host-windres" cmake ninja make tclsh dpkg-source pkgdata; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh --windows"
done
[[ -x /usr/lib/qt6/libexec/moc || -x /usr/lib/qt6/bin/moc ]] ||
  fail "Debian's Qt 6 tools are missing (qt6-base-dev-tools): run scripts/install-deps.sh"

mkdir -p "$partial" "$work" "$logs"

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
        "in scripts/windows-deps-recipe.sh (a new recipe, so a new cache folder)" >&2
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
finish_prefix
rm -f "$partial"/.built-*
mv "$partial" "$prefix"
rm -rf "$work"
log "Windows dependencies complete in $prefix ($(du -sh "$prefix" | cut -f1))"
