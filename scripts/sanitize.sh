#!/usr/bin/env bash
# Builds everything (benchmarks aside) with AddressSanitizer and UBSan into
# build-asan/ and runs every test there; any sanitizer report fails its test.
# Extra arguments go to ctest, e.g. scripts/sanitize.sh -R formats.
# Heavy: on a shared machine run it as `nice -n 10 scripts/sanitize.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g1"
link="-fsanitize=address,undefined"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# -O1: the sanitizers' usual level, quicker to build than the Release -O3.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    "${launcher[@]}" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
    -DCMAKE_MODULE_LINKER_FLAGS="$link"
cmake --build build-asan -j "$(nproc)"

# Every report is fatal. Leaks are looked for; the suppressions name only leaks
# inside system libraries, which keep caches for the life of the process.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
# The system's scanner library leaks inside driver modules that it unloads before
# the leak report, where no suppression can name them: the scanner tests run with
# every other check but without the leak check. (ctest keeps the last -R given.)
scanner_tests='scanner|Scanner'
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E "$scanner_tests" "$@"
ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" \
    ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@" -R "$scanner_tests"
