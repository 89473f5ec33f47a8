#!/usr/bin/env bash
# Installs the Debian packages Town Bus needs to build, play and test, when they are missing.
# Usage: tools/setup-debian.sh [play|test]
set -euo pipefail

want=(build-essential cmake ninja-build pkg-config
      libsdl2-dev libsdl2-ttf-dev libepoxy-dev libopenal-dev libpng-dev
      libbullet-dev libglm-dev nlohmann-json3-dev libfmt-dev libcli11-dev
      libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
      librsvg2-bin
      gettext)  # msgfmt compiles the catalogues; msgmerge updates them (tools/i18n/extract.py)
if [ "${1:-play}" = test ]; then
  # The window tests run on a virtual screen with Mesa's software renderer.
  want+=(xvfb xauth libgl1-mesa-dri libopenal1)
  # The sanitizer build and the fuzz targets: clang with its sanitizer and libFuzzer runtimes.
  want+=(clang libclang-rt-dev)
  # The Debian package and the validators distributions check it with (tools/check-package.sh).
  want+=(dpkg-dev file lintian appstream appstream-compose desktop-file-utils)
  # A faster linker for the test builds.
  want+=(lld)
fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
