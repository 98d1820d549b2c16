#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, standalone app, tests, benchmarks).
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

if [ "$sanitize" = ON ]; then
    build_dir="${QV_BUILD_DIR:-build-asan}"
    build_type=Debug
else
    build_dir="${QV_BUILD_DIR:-build}"
    build_type=RelWithDebInfo
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DQV_SANITIZE="$sanitize" >&2
cmake --build "$build_dir" "$@" >&2
echo "$build_dir"
