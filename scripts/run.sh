#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a running ZELVO:
# installs what is missing, builds a Release and starts the program.
# Extra arguments are passed on to ZELVO (music files to play).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh -DZELVO_BUILD_TESTS=OFF -DZELVO_BUILD_BENCHMARKS=OFF
exec "${ZELVO_BUILD_DIR:-build}/bin/zelvo" "$@"
