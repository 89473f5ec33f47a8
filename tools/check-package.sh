#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it with the validators the
# distributions use, failing on any error or warning: lintian on the .deb (information tags
# allowed), appstreamcli on the metainfo, desktop-file-validate on the desktop entry. Then it
# unpacks the package into a scratch folder and plays the unpacked game headless for 60 frames
# from another folder, and composes the AppStream catalogue of the unpacked tree.
# Usage: tools/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: tools/check-package.sh BUILD_DIR}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$build"
rm -f townbus_*.deb
cpack -G DEB >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls townbus_*.deb)
echo "package: $deb"

echo "lintian:"
# lintian says on stderr that it runs as root; the tags go to stdout.
lintian --fail-on error,warning -I "$deb" 2>/dev/null | tee "$scratch/lintian.log"
if grep -qE '^[EW]: ' "$scratch/lintian.log"; then
  echo "check-package: lintian reports errors or warnings"; exit 1
fi

app_id=$(sed -n 's/^TOWNBUS_APP_ID:STRING=//p' CMakeCache.txt)
echo "appstreamcli validate:"
appstreamcli validate --no-net "packaging/$app_id.metainfo.xml" | tee "$scratch/appstream.log"
if grep -qE '^[EW]: ' "$scratch/appstream.log"; then
  echo "check-package: the metainfo has errors or warnings"; exit 1
fi
echo "desktop-file-validate:"
out=$(desktop-file-validate "packaging/$app_id.desktop" 2>&1) || { echo "$out"; exit 1; }
if [ -n "$out" ]; then echo "$out"; echo "check-package: the desktop entry has warnings"; exit 1; fi
echo "  (clean)"

dpkg-deb -x "$deb" "$scratch/root"
exe=$(find "$scratch/root" -type f -name townbus -perm -u+x | head -n 1)
[ -n "$exe" ] || { echo "check-package: no townbus in $deb"; exit 1; }
echo "the unpacked game: ${exe#"$scratch"/root}, 60 frames headless from another folder"
mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && env -u TOWNBUS_CONTENT_DIR "$exe" --headless --quiet --frames 60 --data-dir "$scratch/data")
echo "  (ran)"

echo "appstreamcli compose:"
appstreamcli compose --no-color --origin=townbus --result-root="$scratch/catalogue" "$scratch/root" \
  >"$scratch/compose.log" 2>&1 || { cat "$scratch/compose.log"; exit 1; }
catalogue=$(find "$scratch/catalogue" -name '*.xml.gz' | head -n 1)
[ -n "$catalogue" ] || { cat "$scratch/compose.log"; echo "check-package: compose wrote no catalogue"; exit 1; }
zcat "$catalogue" | grep -q "<id>$app_id</id>" || { echo "check-package: the catalogue has no entry $app_id"; exit 1; }
icons=$(find "$scratch/catalogue" -path '*icons*' -name "*.png" | wc -l)
[ "$icons" -gt 0 ] || { cat "$scratch/compose.log"; echo "check-package: the catalogue entry has no icons"; exit 1; }
echo "  an entry for $app_id with $icons icon files"
