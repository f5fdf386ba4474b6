#!/usr/bin/env bash
# Configures and builds the fuzz targets with clang in build-fuzz/ and makes
# their seed corpus there. Used by fuzz/run.sh and scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${ZELVO_FUZZ_BUILD_DIR:-build-fuzz}"
CC=clang CXX=clang++ cmake -S fuzz -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
python3 fuzz/make_seeds.py "$BUILD_DIR/seeds"
