#!/usr/bin/env bash
# Configures and builds one build folder: build.sh FOLDER [--target NAME] [cmake options...]
# Without --target it builds everything: the program, every test and benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
target=()
if [ "${1:-}" = --target ]; then
    target=(--target "$2")
    shift 2
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$dir" -j "$jobs" "${target[@]}"
