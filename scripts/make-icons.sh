#!/usr/bin/env bash
# Makes the PNG sizes of the desktop icon from icon/icon.ico (the one source, also the Windows
# icon) into icon/hicolor/. Run it after changing icon.ico and commit the result; builds do not
# run it. Needs ImageMagick (apt-get install imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."

# The sizes stored in icon.ico, by frame; 128 is scaled down from the 256 frame.
declare -A frame=([256]=0 [64]=1 [48]=2 [32]=3 [16]=4)
for size in 16 32 48 64 128 256; do
  out="icon/hicolor/${size}x${size}/kotrel-srt-translator.png"
  mkdir -p "$(dirname "$out")"
  if [[ -n "${frame[$size]:-}" ]]; then
    source="icon/icon.ico[${frame[$size]}]"
    resize=()
  else
    source="icon/icon.ico[${frame[256]}]"
    resize=(-resize "${size}x${size}")
  fi
  # -strip and no time chunks: the same icon.ico always gives the same bytes.
  convert "$source" "${resize[@]}" -depth 8 -strip -define png:exclude-chunks=date,time "PNG32:$out"
  [[ "$(identify -format '%wx%h' "$out")" == "${size}x${size}" ]] || {
    echo "make-icons: $out is not ${size}x${size}" >&2
    exit 1
  }
done
