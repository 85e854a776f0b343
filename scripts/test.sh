#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. Extra arguments go to
# CMake (CI passes -DTARSEL_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
