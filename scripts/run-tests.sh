#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the Release build, then every C++ test
# again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

bash scripts/build.sh build-san -DTINTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build-san --output-on-failure -j "$jobs" --timeout 600
