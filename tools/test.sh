#!/usr/bin/env bash
# Builds Town Bus with warnings as errors and runs every test: unit tests, scenario scripts,
# the content check and the window tests on a virtual screen. Then builds it again with
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, runs the whole suite under
# them, and runs each fuzz target for a bounded time (clang with libFuzzer; without them the
# sanitizer build uses the default compiler and the fuzzing is skipped). Last, the ads and
# analytics tests run once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh test
jobs=$(nproc)

# The builds here carry line tables only (enough for a backtrace and a sanitizer's report, a
# quarter of full debug information, which costs a fifth of the compile and most of the link),
# and link with lld where it is installed.
fast=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
if command -v ld.lld >/dev/null; then
  fast+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
fi

build=build-test
# Laid out as a distribution installs it (/usr/games, data under /usr/share/games/townbus, the
# system's DejaVu fonts), so the package built from it below is the one a distribution would make.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOWNBUS_WERROR=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DTOWNBUS_INSTALL_BINDIR=games -DTOWNBUS_INSTALL_DATADIR=share/games/townbus \
  -DTOWNBUS_SYSTEM_FONT=ON "${fast[@]}" >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 900)

# ---- the Debian package, checked as a distribution checks it
bash tools/check-package.sh "$build"

# ---- the same suite under the sanitizers
san=build-sanitize
fuzz=OFF
san_env=()
if command -v clang++ >/dev/null && command -v clang >/dev/null &&
   echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer,address - -o /tmp/townbus-fuzz-probe.$$ 2>/dev/null; then
  rm -f /tmp/townbus-fuzz-probe.$$
  fuzz=ON
  san_env=(CC=clang CXX=clang++)
else
  echo "test: no clang with libFuzzer here; the sanitizer build uses the default compiler and fuzzing is skipped"
fi
# Benchmarks are measured in the normal build; here they would only cost time.
env "${san_env[@]}" cmake -S . -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOWNBUS_SANITIZE=ON \
  -DTOWNBUS_BENCH=OFF -DTOWNBUS_FUZZ="$fuzz" "${fast[@]}" >/dev/null
cmake --build "$san" -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0"
(cd "$san" && ctest --output-on-failure -j"$jobs" --timeout 900 -LE desktop)
# The window tests load Mesa's GL driver, which is unloaded before the leak report and so leaves
# its frames nameless; loaded from the start it stays, and its leaks are told by name.
mesa=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
(cd "$san" && LD_PRELOAD="${mesa}" ctest --output-on-failure -j"$jobs" --timeout 900 -L desktop)

if [ "$fuzz" = ON ]; then
  bash fuzz/run.sh "$san" "${TOWNBUS_FUZZ_SECONDS:-30}"
fi

# ---- the ads SDK and the analytics run threads of their own: their tests run again under
# ThreadSanitizer, in a small build of just those test programs.
tsan=build-tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOWNBUS_WERROR=ON -DTOWNBUS_TSAN=ON \
      -DTOWNBUS_DESKTOP=OFF -DTOWNBUS_BENCH=OFF "${fast[@]}" >/dev/null
cmake --build "$tsan" -j"$jobs" --target test_adsnet test_ads
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan/test_adsnet" --gtest_brief=1
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan/test_ads" --gtest_brief=1
