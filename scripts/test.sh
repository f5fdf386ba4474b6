#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run:
# installs what is missing, builds everything and runs every test under a
# virtual X server, then replays the fuzz targets' seeds and regressions
# under the sanitizers (the clang build in build-fuzz/). Extra arguments go
# to both ctest runs (for example: -L library, or -L fuzz for the replay alone).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh -DZELVO_BUILD_TESTS=ON -DZELVO_BUILD_BENCHMARKS=ON
bash fuzz/build.sh

status=0
(cd "${ZELVO_BUILD_DIR:-build}" && xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@") || status=$?
ctest --test-dir "${ZELVO_FUZZ_BUILD_DIR:-build-fuzz}" --output-on-failure --timeout 300 "$@" || status=$?
exit "$status"
