#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, standalone app, tests, benchmarks; the
# sanitized build leaves the benchmarks out), compiling through ccache and linking with mold.
# Usage: scripts/build.sh [--sanitize] [extra cmake --build arguments]
# The build folder is build/ (build-asan/ with --sanitize), or $QV_BUILD_DIR. Progress goes to
# standard error; the last line on standard output is the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then
    sanitize=ON
    shift
fi

"$(dirname "$0")/install-deps.sh" >&2

extra=()
if [ "$sanitize" = ON ]; then
    build_dir="${QV_BUILD_DIR:-build-asan}"
    build_type=Debug
    # The sanitized build only runs the tests: no benchmarks, and line tables rather than full
    # debug information, which is enough for the sanitizers' stack traces and links much faster.
    extra=(-DQV_BUILD_BENCH=OFF -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
else
    build_dir="${QV_BUILD_DIR:-build}"
    build_type=RelWithDebInfo
    # Optimised, with the line tables that stack traces and profilers need: full debug information
    # makes every compile a quarter slower.
    extra=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi

# Every compile goes through ccache, set up so that another clone of the repository hits what this
# one's builds cached (see cmake/QuorvelaBuild.cmake).
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DQV_SANITIZE="$sanitize" -DQV_CCACHE=ON \
    "${extra[@]}" >&2
cmake --build "$build_dir" "$@" >&2
echo "$build_dir"
