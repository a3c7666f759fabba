#!/usr/bin/env bash
# Installs what is missing, builds the program alone in Release (no tests, no benchmarks) and starts Tintrel
# with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build --target Tintrel
# Standard output belongs to the host channel, so the note goes to standard error.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: Tintrel starts on a virtual X display (xvfb-run, 1920x1080)." >&2
    exec xvfb-run -a -s "-screen 0 1920x1080x24" build/Tintrel/Tintrel.sh "$@"
fi
exec build/Tintrel/Tintrel.sh "$@"
