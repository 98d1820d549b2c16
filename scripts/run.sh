#!/usr/bin/env bash
# Builds everything and starts the standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$("$(dirname "$0")/build.sh" | tail -n 1)
app=$(find "$build_dir/Quorvela_AuV3/plugin/host/Quorvela_artefacts" -path '*/Standalone/Quorvela' -type f | head -n 1)
if [ -z "$app" ]; then
    echo "run: the standalone app was not built" >&2
    exit 1
fi
exec "$app" "$@"
