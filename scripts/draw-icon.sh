#!/usr/bin/env bash
# Draws the program's icon: a white "Z" whose middle stroke is a row of
# level bars, on a magenta rounded square.
set -euo pipefail
out="${1:-zelvo-icon.png}"
W=606; H=605
convert -size ${W}x${H} gradient:'#FF2E9A-#7E0A86' \
  \( -size ${W}x${H} xc:black -fill white -draw "roundrectangle 14,14 591,590 136,136" \) \
  -alpha off -compose CopyOpacity -composite -compose Over \
  -stroke white -strokewidth 58 -fill none \
  -draw "stroke-linecap round stroke-linejoin round polyline 170,168 436,168" \
  -draw "stroke-linecap round stroke-linejoin round polyline 170,437 436,437" \
  -stroke none -fill white \
  -draw "roundrectangle 176,300 222,408 23,23" \
  -draw "roundrectangle 238,250 284,356 23,23" \
  -draw "roundrectangle 300,200 346,306 23,23" \
  -draw "roundrectangle 362,197 408,256 23,23" \
  -define png:bit-depth=8 PNG32:"$out"
