#!/usr/bin/env bash
# Paints resources/icons/brindlewharf-*.png after brindlewharf.svg with ImageMagick's own drawing,
# which needs no SVG library. Run it after a change to the design.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 gradient:'#2f6fdb-#5b2bb5' "$work/sky.png"
convert -size 256x256 xc:none -fill white -draw 'roundrectangle 8,8 247,247 52,52' "$work/mask.png"
convert "$work/sky.png" \
  -fill '#1aa8b8' -draw 'path "M 8,170 Q 40,156 72,170 T 136,170 T 200,170 T 248,166 L 248,256 L 8,256 Z"' \
  -fill '#f4efe6' -draw 'roundrectangle 40,132 216,150 6,6' \
  -fill '#e3d9c8' -draw 'roundrectangle 60,150 72,198 4,4' -draw 'roundrectangle 122,150 134,198 4,4' \
  -draw 'roundrectangle 184,150 196,198 4,4' \
  -fill '#ffd45c' -draw 'polygon 128,36 140,80 184,92 140,104 128,148 116,104 72,92 116,80' \
  -fill '#ffe9a8' -draw 'circle 188,52 188,62' \
  "$work/mask.png" -compose DstIn -composite PNG32:brindlewharf-256.png
convert brindlewharf-256.png -resize 32x32 PNG32:brindlewharf-32.png
