#!/usr/bin/env bash
# Builds Town Bus with warnings as errors and runs every test: unit tests, scenario scripts,
# the content check and the window tests on a virtual screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh test
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOWNBUS_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 900
