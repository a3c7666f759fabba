#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts Tintrel with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
exec build/app/Tintrel "$@"
