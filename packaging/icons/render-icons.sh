#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG. The PNGs are committed, so the build
# needs no SVG renderer; run this (it needs rsvg-convert, from librsvg2-bin) after changing
# the SVG and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")"
id=io.github.varnox.Varnox
for size in 16 32 48 64 128 256; do
  mkdir -p "png/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "png/${size}x${size}/$id.png" "$id.svg"
done
