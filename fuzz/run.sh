#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/build.sh) and fuzzes each in turn for a set
# time on one core, starting from its seed corpus, its regressions and what
# earlier runs found, with its dictionary where it has one.
#
# Usage: fuzz/run.sh [seconds-per-target] [target...]   (default 300 s, every target)
#
# Everything a run keeps is in build-fuzz/: the growing corpus in corpus/,
# the full log in logs/<target>.log, and every crashing, hanging, leaking or
# memory-hungry input in crashes/<target>/. Each such input is also copied to
# fuzz/regressions/<target>/, where the replay in scripts/test.sh runs it
# until it passes: commit it with its fix.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-300}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(tags decoders m3u handover lrc replies)
fi

BUILD_DIR="${ZELVO_FUZZ_BUILD_DIR:-build-fuzz}"
bash fuzz/build.sh

# The harnesses write their inputs here; fuzzing jobs that die leave theirs.
export TMPDIR="$PWD/$BUILD_DIR/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR" "$BUILD_DIR/logs"

found=0
for target in "${targets[@]}"; do
  corpus="$BUILD_DIR/corpus/$target"
  crashes="$BUILD_DIR/crashes/$target"
  regressions="fuzz/regressions/$target"
  log="$BUILD_DIR/logs/$target.log"
  mkdir -p "$corpus" "$crashes" "$regressions"

  options=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
           -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$crashes/")
  if [ -f "fuzz/dictionaries/$target.dict" ]; then
    options+=(-dict="fuzz/dictionaries/$target.dict")
  fi

  echo "fuzzing $target for $seconds s (log: $log)"
  # One worker process at a time: the machine is shared.
  "$BUILD_DIR/fuzz_$target" "${options[@]}" "$corpus" "$BUILD_DIR/seeds/$target" "$regressions" \
    >"$log" 2>&1 || true
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true

  for input in "$crashes"/crash-* "$crashes"/timeout-* "$crashes"/leak-* "$crashes"/oom-*; do
    [ -f "$input" ] || continue
    name="$(basename "$input")"
    if [ ! -f "$regressions/$name" ]; then
      cp "$input" "$regressions/$name"
      echo "  new finding: $regressions/$name"
      found=$((found + 1))
    fi
  done
done
rm -rf "$TMPDIR"

if ((found > 0)); then
  echo "$found new finding(s) in fuzz/regressions/: reproduce one with build-fuzz/fuzz_<target> FILE"
fi
