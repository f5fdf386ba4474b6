#!/usr/bin/env bash
# Runs a fuzz target once over each of its inputs, without fuzzing: every
# file must pass cleanly under the sanitizers, within the time limit.
# Usage: replay.sh TARGET FOLDER...
set -euo pipefail
target="$1"
shift

mapfile -d '' inputs < <(find "$@" -type f ! -name '.*' -print0 2>/dev/null | sort -z)
if ((${#inputs[@]} == 0)); then
  echo "no inputs in $*" >&2
  exit 1
fi

# The harnesses write their input files under TMPDIR; a crash leaves them.
TMPDIR="$(mktemp -d)"
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

echo "replaying ${#inputs[@]} inputs through $(basename "$target")"
"$target" -timeout=30 -rss_limit_mb=2048 "${inputs[@]}"
