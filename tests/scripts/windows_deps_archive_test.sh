#!/usr/bin/env bash
# The Windows library cache's archive: packed twice it gives the same bytes, unpacked elsewhere it
# gives the same files, and an archive of another recipe, a damaged one or one whose files were
# changed is refused without anything reaching the cache. Works on a small stand-in folder, so it
# needs no real Windows build.
set -euo pipefail
script=$(readlink -f "$1")
command -v zstd >/dev/null || { echo "zstd is missing: run scripts/install-deps.sh --windows" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KOTREL_WINDOWS_DEPS_CACHE=$tmp/cache
unset KOTREL_WINDOWS_DEPS_ARCHIVE
prefix=$("$script" --print-prefix || true)
hash=$(basename "$prefix")
name=$("$script" --archive-name)
failures=0
check() {  # description, then the command that must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
refused() {  # the unpack of $1 must fail and leave no cache folder behind
  ! "$script" --unpack "$1" 2>"$tmp/err" && [[ ! -e "$prefix" ]] && grep -q Refused "$tmp/err"
}

mkdir -p "$prefix/bin" "$prefix/lib/cmake"
printf 'MZ dll' >"$prefix/bin/a.dll"
printf 'import lib' >"$prefix/lib/liba.dll.a"
printf 'set(x 1)\n' >"$prefix/lib/cmake/a.cmake"

mkdir "$tmp/one" "$tmp/two"
"$script" --pack "$tmp/one" >/dev/null
sleep 1
touch "$prefix/bin/a.dll"  # a new time must not change the archive
"$script" --pack "$tmp/two/$name" >/dev/null
check "the archive is named by the recipe's hash" test -f "$tmp/one/$name"
check "packing twice gives the same bytes" cmp -s "$tmp/one/$name" "$tmp/two/$name"
check "a name without the recipe's hash is not packed" \
  bash -c "! '$script' --pack '$tmp/other.tar.zst' 2>/dev/null && [[ ! -e '$tmp/other.tar.zst' ]]"

mv "$prefix" "$tmp/original"
check "the unpacked folder holds the same files" \
  bash -c "'$script' --unpack '$tmp/one/$name' >/dev/null && diff -r '$tmp/original' '$prefix'"
rm -rf "$prefix"

# Another recipe's archive, even renamed to this recipe's name.
mkdir -p "$tmp/foreign/$hash"
echo 0123456789abcdef >"$tmp/foreign/$hash/.recipe"
tar -C "$tmp/foreign" -cf - "$hash" | zstd -q -o "$tmp/foreign-$name"
check "an archive of another recipe is refused" refused "$tmp/foreign-$name"
cp "$tmp/one/$name" "$tmp/kotrel-windows-deps-0123456789abcdef.tar.zst"
check "a name of another recipe is refused" refused "$tmp/kotrel-windows-deps-0123456789abcdef.tar.zst"
head -c 300 "$tmp/one/$name" >"$tmp/cut-$name"
check "a cut-off archive is refused" refused "$tmp/cut-$name"
# The same folder with one file changed after packing, its checksum list kept.
mkdir -p "$tmp/changed"
zstd -q -d -c "$tmp/one/$name" | tar -C "$tmp/changed" -xf -
printf 'changed' >"$tmp/changed/$hash/bin/a.dll"
tar -C "$tmp/changed" -cf - "$hash" | zstd -q -o "$tmp/changed-$name"
check "an archive whose files no longer match its checksums is refused" refused "$tmp/changed-$name"

# Found where CI looks: the variable naming a file or a folder.
check "the archive is found through KOTREL_WINDOWS_DEPS_ARCHIVE (a folder)" \
  bash -c "[[ \$(KOTREL_WINDOWS_DEPS_ARCHIVE='$tmp/one' '$script' --find-archive) == '$tmp/one/$name' ]]"
check "nothing is found where there is no archive" \
  bash -c "! KOTREL_WINDOWS_DEPS_ARCHIVE='$tmp/none' KOTREL_WINDOWS_DEPS_SHARED='$tmp/none' '$script' --find-archive"

[[ $failures -eq 0 ]]
