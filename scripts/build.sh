#!/usr/bin/env bash
# Configures and builds ZELVO (Release) in build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${ZELVO_BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
