#!/usr/bin/env bash
# Builds Town Bus and starts it in a window. Extra arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOWNBUS_TESTS=OFF -DTOWNBUS_BENCH=OFF >/dev/null
cmake --build build --target townbus -j"$(nproc)"
exec ./build/townbus "$@"
