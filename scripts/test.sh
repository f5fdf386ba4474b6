#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run: installs what
# is missing, then
#  - builds a Release in build/ and runs every test under a virtual X server;
#  - builds the checked build in build-asan/ (Debug, JUCE assertions fatal,
#    AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test but
#    the desktop ones (which start the real program) there;
#  - builds the fuzz targets with clang in build-fuzz/ and replays their seeds
#    and regression inputs under the sanitizers (no open-ended fuzzing).
# Extra arguments go to ctest in every run (for example: -L library, or
# -L fuzz for the replay alone).
#
#   bash scripts/test.sh --tsan [ctest arguments]
# instead builds build-tsan/ with ThreadSanitizer and runs the suites whose
# code runs on threads of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

tsan=0
if [ "${1:-}" = "--tsan" ]; then
  tsan=1
  shift
fi

# The first sanitizer report ends the test; leaks and races inside the system
# libraries are listed (with their reasons) in the suppression files.
supp="$root/tests/sanitizers"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:handle_abort=1:handle_sigill=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:handle_sigill=1:suppressions=$supp/tsan.supp"

run_tests() {
  local dir="$1"
  shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" \
      ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@")
}

timed() {
  local what="$1"
  shift
  local start=$SECONDS status=0
  "$@" || status=$?
  echo "== $what: $((SECONDS - start)) s$([ "$status" -eq 0 ] || echo ", failed ($status)")"
  return "$status"
}

bash scripts/install-deps.sh

checked_build() {
  ZELVO_BUILD_DIR="$1" bash scripts/build.sh -DCMAKE_BUILD_TYPE="$3" -DZELVO_SANITIZE="$2" \
      -DZELVO_BUILD_TESTS=ON -DZELVO_BUILD_BENCHMARKS=OFF
}

if [ "$tsan" -eq 1 ]; then
  # Optimised, as ThreadSanitizer is meant to run: unoptimised it is so slow
  # that work the tests wait for outlasts their time-outs. Assertions are the
  # other checked build's business.
  timed "ThreadSanitizer build" checked_build build-tsan thread RelWithDebInfo
  # The library scanner, the analysis queue, the artwork cache's pool, the
  # audio engine's render and read-ahead threads, the player that drives them
  # all and the single-instance channel's listener.
  timed "ThreadSanitizer tests" run_tests build-tsan -LE desktop \
      -R '\.(LibraryScannerTest|AnalysisQueueTest|ArtworkCacheTest|AudioEngineTest|RenderAllocation|PlayerTest|PlayerOpenFiles|SingleInstance)\.' "$@"
  exit
fi

timed "Release build" bash scripts/build.sh -DZELVO_BUILD_TESTS=ON -DZELVO_BUILD_BENCHMARKS=ON
timed "checked build" checked_build build-asan address,undefined Debug
timed "fuzz build" bash fuzz/build.sh

status=0
timed "Release tests" run_tests "${ZELVO_BUILD_DIR:-build}" -LE desktop "$@" || status=$?
# The desktop tests drive the real program on a bare virtual screen through
# xdotool, screenshots and OCR; on a loaded machine an X round trip now and
# then outlasts its wait. One that fails runs once more, and its first
# failure stays in the output to be looked into.
timed "desktop tests" run_tests "${ZELVO_BUILD_DIR:-build}" -L desktop --repeat until-pass:2 "$@" || status=$?
timed "checked tests" run_tests build-asan -LE desktop "$@" || status=$?
timed "fuzz replay" ctest --test-dir "${ZELVO_FUZZ_BUILD_DIR:-build-fuzz}" --output-on-failure --timeout 300 "$@" || status=$?
exit "$status"
