#!/usr/bin/env bash
# Screenshots of every page of the options dialog, of both watermark editors and of the layout picker under a real X server
# (xcb), at scale 1 and 2; each is checked not blank and without cut-off text, and kept in
# <build>/screenshots/options for people to look at.
#   tests/scripts/gui_options_screenshots.sh build/bin
set -euo pipefail
bin=$(cd "${1:?usage: $0 BUILD/bin}" && pwd)
out="$(dirname "$bin")/screenshots/options"
mkdir -p "$out"
for scale in 1 2; do
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale VELTRANE_SCREENSHOT_DIR="$out" \
    xvfb-run -a -s "-screen 0 1600x1200x24" "$bin/test_ui_options_screenshots_test" -silent
done
count=$(find "$out" -name '*.png' | wc -l)
[ "$count" -ge 26 ] || { echo "only $count screenshots in $out" >&2; exit 1; }
echo "gui_options_screenshots: $count screenshots in $out"
