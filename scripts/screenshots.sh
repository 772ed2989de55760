#!/bin/bash
# Builds the Windows test program, runs every test that drives a window or a
# dialog under Wine, and leaves their screenshots as PNG files in
# build/windows/screenshots/ for a person to look at.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --all || exit 1
shots=build/windows/screenshots
cmake --preset windows >/dev/null || exit 1
cmake --build --preset windows || exit 1
rm -rf "$shots"
status=0
ctest --preset windows -R '^win_(dialogs|filedialogs)$' || status=1
shopt -s nullglob
bitmaps=("$shots"/*.bmp)
if [ ${#bitmaps[@]} -eq 0 ]; then
  echo "no screenshots were made"
  exit 1
fi
python3 scripts/bmp_to_png.py "${bitmaps[@]}" || status=1
rm -f "${bitmaps[@]}"
ls "$shots"/*.png
exit $status
