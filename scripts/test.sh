#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run:
# installs what is missing, builds everything and runs every test under a
# virtual X server. Extra arguments go to ctest (for example: -L library).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh -DZELVO_BUILD_TESTS=ON -DZELVO_BUILD_BENCHMARKS=ON

cd "${ZELVO_BUILD_DIR:-build}"
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@"
