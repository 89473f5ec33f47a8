#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on seeds from the real content; fails on the first
# report (a crash, a sanitizer finding, a leak, an input that takes too long).
# Usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder with the fuzz targets}
seconds=${2:-30}
work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work"

# Seeds: the small scenes and every template, the sprite sheet, the sounds, saved preferences (the
# hand-written ones here and any the scenario tests left in the build) and the scenario scripts.
seed() {  # seed TARGET FILE...
  mkdir -p "$work/seeds/$1"
  shift_target=$1; shift
  for f in "$@"; do [ -f "$f" ] && cp "$f" "$work/seeds/$shift_target/"; done
  return 0
}
seed fuzz_content content/scenes/{Splash,MainMenu,DriveTest,Sandbox}.json content/templates/*.json
seed fuzz_sprite_sheet content/sprites/sheet.json
seed fuzz_sound_recipe content/sounds/*.json
seed fuzz_prefs fuzz/seeds/prefs/*.json
i=0
for f in build*/scenario-data/*/prefs.json; do
  [ -f "$f" ] || continue
  i=$((i + 1)); [ $i -le 20 ] || break
  cp "$f" "$work/seeds/fuzz_prefs/scenario-$i.json"
done
seed fuzz_scenario tests/scenarios/*.tbs
# The catalogues, as sources and as the build compiled them.
seed fuzz_catalogue content/locale/*.po content/locale/townbus.pot build*/locale/*.mo
# Recorded runs: the committed one and a few the replay tests left in the build.
seed fuzz_replay fuzz/seeds/replay/*.tbrun
i=0
for f in build*/scenario-data/*/run.tbrun; do
  [ -f "$f" ] || continue
  i=$((i + 1)); [ $i -le 6 ] || break
  cp "$f" "$work/seeds/fuzz_replay/scenario-$i.tbrun"
done

# Leaks inside the fuzzed code count; a report of any kind stops the run with a non-zero status.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for target in fuzz_content fuzz_sprite_sheet fuzz_sound_recipe fuzz_prefs fuzz_scenario fuzz_replay fuzz_catalogue; do
  corpus="$work/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
      -print_final_stats=1 -artifact_prefix="$work/$target-" "$corpus" "$work/seeds/$target" \
      >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    failed+=("$target")
  else
    grep -E "stat::number_of_executed_units|Done " "$work/$target.log" | tail -n 2 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: reports from ${failed[*]}; the inputs are in $work"
  exit 1
fi
echo "fuzz: every target ran ${seconds}s without a report"
