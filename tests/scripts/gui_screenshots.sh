#!/usr/bin/env bash
# gui_screenshots.sh BIN: the windows under a real X server (Xvfb, the xcb platform).
# 1. Pictures of the chooser, the batch panel with rows, the progress window and the hot-folder
#    panel at scale 1 and 2, each checked to be of the expected size and not blank; they stay in
#    BIN/../screenshots for people to look at.
# 2. `veltrane heading123.docx` driven with xdotool: Return in the Save As dialog gives a PDF
#    that qpdf accepts (exit code 8); Escape gives no PDF.
set -uo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${VELTRANE_CORPUS_DIR:-$root/../shared/corpus/documents}
for tool in xvfb-run xdotool python3 qpdf; do
  command -v "$tool" >/dev/null || { echo "gui_screenshots: $tool is missing" >&2; exit 1; }
done
[ -x "$bin/ui_screenshots" ] || { echo "gui_screenshots: $bin/ui_screenshots is not built" >&2; exit 1; }
shots=$(cd "$bin/.." && pwd)/screenshots
rm -rf "$shots"; mkdir -p "$shots"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Width, height and whether the picture has more than a few colours, from the PNG itself.
png_facts() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, w, h = 8, b'', 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR': w, h = struct.unpack('>II', body[:8])
    if kind == b'IDAT': idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
print(w, h, len(set(raw)))
PY
}

for scale in 1 2; do
  if ! VELTRANE_HOME="$work/home$scale" QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb \
      xvfb-run -a -s "-screen 0 2400x1600x24" "$bin/ui_screenshots" "$shots" >"$work/shots$scale.log" 2>&1; then
    fail "ui_screenshots at scale $scale"; cat "$work/shots$scale.log"
  fi
  for view in chooser batch batch-running progress hotfolder; do
    png="$shots/$view@${scale}x.png"
    [ -s "$png" ] || { fail "$view at scale $scale: no picture"; continue; }
    read -r w h colours < <(png_facts "$png")
    min_w=300; min_h=100
    case $view in chooser|batch|batch-running|hotfolder) min_w=808; min_h=511;; esac
    if [ "$w" -lt $((min_w * scale)) ] || [ "$h" -lt $((min_h * scale)) ]; then
      fail "$view at scale $scale is ${w}x${h}, expected at least $((min_w * scale))x$((min_h * scale))"
    fi
    [ "$colours" -gt 16 ] || fail "$view at scale $scale looks blank ($colours distinct bytes)"
  done
done

# The one-argument launch, answered with the keyboard.
doc="$corpus/apache+poi/heading123.docx"
if [ ! -f "$doc" ] || ! command -v soffice >/dev/null; then
  echo "gui_screenshots: the one-argument launch needs the corpus and LibreOffice; skipped"
else
  mkdir -p "$work/launch"
  cp "$doc" "$work/launch/heading123.docx"
  # launch KEY [picker]: answers the Save As dialog with KEY (after OK in the drive picker, which
  # a fresh home shows first), prints the exit code
  launch() {
    VELTRANE_HOME="$work/lhome" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      "$1" "$2" & pid=$!
      # Once mapped (a window has its name before it is mapped, and cannot take the focus then).
      if [ "$4" = picker ]; then
        wid=$(xdotool search --sync --onlyvisible --name "^Select Temp Folder$" | head -n1)
        xdotool windowfocus --sync "$wid" key --clearmodifiers Return
      fi
      wid=$(xdotool search --sync --onlyvisible --name "^Save As$" | head -n1)
      xdotool windowfocus --sync "$wid" key --clearmodifiers "$3"
      wait $pid' _ "$bin/veltrane" "$work/launch/heading123.docx" "$1" "${2:-}" >"$work/launch.log" 2>&1
    echo $?
  }
  code=$(timeout 300 bash -c "$(declare -f launch); work='$work' bin='$bin' launch Escape picker")
  [ "$code" = 0 ] || { fail "Escape in the Save As dialog ended with $code"; cat "$work/launch.log"; }
  [ -d "$work/lhome/drive_c/\$KORA/tmp" ] || fail "OK in the drive picker made no hand-off folder"
  [ ! -e "$work/launch/heading123.pdf" ] || fail "Escape in the Save As dialog still wrote a PDF"
  code=$(timeout 600 bash -c "$(declare -f launch); work='$work' bin='$bin' launch Return")
  [ "$code" = 8 ] || { fail "Return in the Save As dialog ended with $code"; cat "$work/launch.log"; }
  qpdf --check "$work/launch/heading123.pdf" >/dev/null 2>&1 || fail "the one-argument launch's PDF does not pass qpdf --check"
fi

[ $failed -eq 0 ] && echo "gui_screenshots: all checks passed; pictures in $shots"
exit $failed
