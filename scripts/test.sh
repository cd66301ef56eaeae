#!/usr/bin/env bash
# Sets everything up and runs the whole test suite.
#   scripts/test.sh              the normal build (build/)
#   scripts/test.sh --sanitize   the AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/)
#   scripts/test.sh --threads    the ThreadSanitizer build (build-tsan/), threaded tests only
set -euo pipefail
cd "$(dirname "$0")/.."

build_type=RelWithDebInfo
build_dir=build
if [ "${1:-}" = "--sanitize" ]; then
  build_type=Asan
  build_dir=build-asan
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
elif [ "${1:-}" = "--threads" ]; then
  build_type=Tsan
  build_dir=build-tsan
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
elif [ -n "${1:-}" ]; then
  echo "usage: $0 [--sanitize|--threads]" >&2
  exit 2
fi

bash scripts/install-deps.sh
# Both builds share one set of authored test discs.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
      -DQUARN_TEST_DISCS="$PWD/build-discs" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
cd "$build_dir"
if [ "$build_type" = Tsan ]; then
  ctest -j"$(nproc)" --output-on-failure -R 'Thread|author|ConversionRunTest|ConversionEndToEnd|CoreTest|MainWindow\.|GraphTest|MediaQueue|StreamQueue|DvdPacketQueue|EncoderLibrary|KeptTracks\.(Mkv|AnInterrupt|MpegAndLpcm)|DiscCopy\.(ATitleOfCells|ARange|AnInterrupt)|QuarnConvertStreams\.SeveralTitles'
else
  ctest -j"$(nproc)" --output-on-failure
fi
