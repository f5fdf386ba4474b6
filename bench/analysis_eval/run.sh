#!/usr/bin/env bash
# Tempo and key evaluation: generates the song set (once), runs ZELVO's
# analysis and the peer tools on it, and prints the comparison table.
# The peers are Debian packages plus essentia.js from npm; missing ones are
# installed first. Everything it makes goes to build/analysis-eval/.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR="${ZELVO_BUILD_DIR:-build}"
WORK="$BUILD_DIR/analysis-eval"
HERE=bench/analysis_eval

PACKAGES=(aubio-tools bpm-tools vamp-examples vamp-plugin-sdk libqm-dsp-dev libsndfile1-dev
          python3-numpy ffmpeg g++)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

mkdir -p "$WORK/tools"
if [ ! -d "$WORK/tools/node_modules/essentia.js" ]; then
  npm install --prefix "$WORK/tools" --no-audit --no-fund --silent essentia.js@0.1.3
fi
g++ -O2 -std=c++17 -I/usr/include/qm-dsp -o "$WORK/tools/qm_key" "$HERE/qm_key.cpp" -lqm-dsp -lsndfile

[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" --target analyse_files

/usr/bin/python3 "$HERE/make_songs.py" "$WORK/songs"
/usr/bin/python3 "$HERE/evaluate.py" "$WORK/songs" "$WORK/tools" "$BUILD_DIR/bench/analyse_files"
