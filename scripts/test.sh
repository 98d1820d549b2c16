#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: AddressSanitizer + UndefinedBehaviorSanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$("$(dirname "$0")/build.sh" "$@" | tail -n 1)

# The sanitized build checks for leaks; what the GL driver keeps for the process is not ours.
# The runtime's __tls_get_addr interceptor (GCC 12) takes a thread-local block of a loaded module
# that happens to start 16 bytes into a page for one with an old glibc header and reads a bogus
# range from before it; the leak checker then crashes at exit in a program that loads the plug-in
# ("Tracer caught signal 11"), at random. Not intercepting it avoids the misreading.
if [ "${1:-}" = "--sanitize" ]; then
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi

# Tests that open windows need a display; give them a virtual one when there is none.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(xvfb-run -a)
fi

# A test that fails is run once more, and counts as failed only when it fails again: the window
# tests share one virtual display and a software GL driver with everything else running in
# parallel. The first failure stays in the output.
"${runner[@]}" ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --repeat until-pass:2
