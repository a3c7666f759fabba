#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts Tintrel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -x build/app/Tintrel ]; then
    exec build/app/Tintrel "$@"
fi
# Until the program itself is built, show what the engine does: its benchmarks.
for b in build/bench/bench_*; do
    [ -x "$b" ] && "$b"
done
