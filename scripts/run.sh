#!/usr/bin/env bash
# Builds everything and starts the standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

# The app opens a window: without a display there is nothing to build it for.
if [ -z "${DISPLAY:-}" ]; then
    echo "run: the standalone app needs a display (X11), and DISPLAY is not set; run it from a desktop session or under xvfb-run" >&2
    exit 1
fi

build_dir=$("$(dirname "$0")/build.sh" | tail -n 1)
app=$(find "$build_dir/Quorvela_AuV3/plugin/host/Quorvela_artefacts" -path '*/Standalone/Quorvela' -type f | head -n 1)
if [ -z "$app" ]; then
    echo "run: the standalone app was not built" >&2
    exit 1
fi
exec "$app" "$@"
