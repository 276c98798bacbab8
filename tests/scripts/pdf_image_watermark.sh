#!/usr/bin/env bash
# veltrane-pdf watermark --image, judged by poppler and qpdf on pictures made by Ghostscript
# (jpeg, pngalpha, png256, tiffg4, tiffpack, bmpmono), a GIF and run-length coded BMPs: one image
# object shared by every page with the picture's size, colour space and filter, an smask for
# alpha and for the rows a BMP's codes leave out; the JPEG
# comes back byte for byte; the picture renders where it was asked; every page keeps its words;
# metafiles and text files are refused and nothing is written. $1 = the folder of veltrane-pdf.
set -euo pipefail
bin=${1:-build/bin}
for tool in pdfimages pdftoppm pdftotext qpdf python3 gs; do
  command -v $tool >/dev/null || { echo "skip: $tool missing"; exit 0; }
done
[ -x "$bin/veltrane-pdf" ] || { echo "skip: $bin/veltrane-pdf not built"; exit 0; }
tool=$bin/veltrane-pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Pictures of 200 x 100 pixels: red on the left half, blue on the right, the top fifth left
# unpainted (transparent in pngalpha).
cat >"$work/pic.ps" <<'PS'
%!PS
1 0 0 setrgbcolor 0 0 100 80 rectfill 0 0 1 setrgbcolor 100 0 100 80 rectfill showpage
PS
for device in jpeg pngalpha png256 tiffg4 tiffpack bmpmono; do
  gs -q -dSAFER -sDEVICE=$device -g200x100 -r72 -o "$work/pic.$device" "$work/pic.ps"
done
python3 - "$work/pic.gif" <<'PY'
import struct, sys
w, h = 200, 100
pixels = bytes(1 if x < 100 else 2 for y in range(h) for x in range(w))
# LZW with a clear code before the code size would grow: every code is a 3-bit literal.
codes, out, acc, have = [], bytearray(), 0, 0
for i, p in enumerate(pixels):
    if i % 2 == 0: codes.append(4)
    codes.append(p)
codes.append(5)
for c in codes:
    acc |= c << have; have += 3
    while have >= 8: out.append(acc & 255); acc >>= 8; have -= 8
if have: out.append(acc & 255)
data = bytes([2]) + b"".join(bytes([len(out[i:i + 255])]) + out[i:i + 255] for i in range(0, len(out), 255)) + b"\0"
gif = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x81, 0, 0) + bytes([255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0])
gif += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + data + b";"
open(sys.argv[1], "wb").write(gif)
PY
# Run-length coded BMPs (8 and 4 bits): each row a red run and a blue run, bottom row first; the
# codes end after 80 rows, so the top fifth is left out (transparent).
python3 - "$work/pic" <<'PY'
import struct, sys
w, h = 200, 100
palette = bytes([0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0])  # black, red, blue (B, G, R, 0)
for name, bits, red, blue in (("bmprle8", 8, 1, 2), ("bmprle4", 4, 0x11, 0x22)):
    row = bytes([100, red, 100, blue, 0, 0])
    codes = row * 80 + bytes([0, 1])
    offset = 14 + 40 + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(codes), 0, 0, offset)
    head += struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 1 if bits == 8 else 2, len(codes), 2835, 2835, 3, 0)
    open(sys.argv[1] + "." + name, "wb").write(head + palette + codes)
PY

# Three pages with their own words.
cat >"$work/doc.ps" <<'PS'
%!PS
/Times-Roman findfont 14 scalefont setfont
1 1 3 { /n exch def 72 400 moveto (body) show n 3 string cvs show ( stays here) show showpage } for
PS
gs -q -dSAFER -sDEVICE=pdfwrite -o "$work/doc.pdf" "$work/doc.ps"

# picture  colour  encoding  smask rows
expect=(
  "jpeg rgb jpeg 0"
  "pngalpha rgb image 1"
  "png256 index image 0"
  "tiffg4 gray ccitt 0"
  "tiffpack gray image 0"
  "bmpmono gray image 0"
  "gif rgb image 0"
  "bmprle8 rgb image 1"
  "bmprle4 rgb image 1"
)
for line in "${expect[@]}"; do
  read -r kind colour encoding smask <<<"$line"
  out=$work/out.$kind.pdf
  "$tool" watermark "$work/doc.pdf" "$out" --image "$work/pic.$kind" --layout origin --size 100,50 --position LT \
    --margins 0,0,0,0 || fail "$kind: exit $?"
  qpdf --check "$out" >/dev/null || fail "$kind: qpdf --check"
  list=$(pdfimages -list "$out" | tail -n +3)
  rows=$(awk -v c="$colour" -v e="$encoding" '$3 == "image" && $4 == 200 && $5 == 100 && $6 == c && $9 == e' <<<"$list" | wc -l)
  [ "$rows" -eq 3 ] || fail "$kind: not one $colour $encoding image of 200 x 100 on each page: $list"
  masks=$(awk '$3 == "smask"' <<<"$list" | wc -l)
  [ "$masks" -eq $((3 * smask)) ] || fail "$kind: $masks smask rows: $list"
  objects=$(awk '{print $11}' <<<"$list" | sort -u | wc -l)
  [ "$objects" -eq 1 ] || fail "$kind: the picture is stored $objects times: $list"
  for p in 1 2 3; do
    [[ $(pdftotext -f $p -l $p "$out" -) == *"body$p stays here"* ]] || fail "$kind: page $p lost its words"
  done
  # Colour pictures: red in the left half of the 100 x 50 point box at the top left, blue right.
  if [ "$colour" != gray ]; then
    pdftoppm -r 72 -f 2 -l 2 -x 0 -y 0 -W 100 -H 50 "$out" >"$work/box.ppm"
    python3 - "$work/box.ppm" "$kind" "$smask" <<'PY' || fail "$kind: the picture is not where it was asked"
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(b"\n", 3)
w, h = map(int, parts[1].split())
px = parts[3]
def at(x, y):
    i = (y * w + x) * 3
    return tuple(px[i:i + 3])
left, right, top = at(25, 25), at(75, 25), at(25, 5)
ok = left[0] > 200 and left[2] < 60 and right[2] > 200 and right[0] < 60
# Where the picture is transparent (its top fifth) the white page shows.
ok = ok and (sys.argv[3] == "0" or min(top) > 240)
print(sys.argv[2], left, right, top) if not ok else None
sys.exit(0 if ok else 1)
PY
  fi
done

# The JPEG comes back byte for byte.
(cd "$work" && pdfimages -j -f 1 -l 1 out.jpeg.pdf back)
cmp "$work/pic.jpeg" "$work/back-000.jpg" || fail "the JPEG changed"

# Refused: a metafile and a text file; nothing is written.
python3 -c 'import struct,sys; h=struct.pack("<IHhhhhHI",0x9AC6CDD7,0,0,0,100,100,1440,0); s=0
for i in range(0,20,2): s^=struct.unpack("<H",h[i:i+2])[0]
open(sys.argv[1],"wb").write(h+struct.pack("<H",s)+b"\0"*40)' "$work/pic.wmf"
echo "not a picture" >"$work/pic.txt"
for bad in wmf txt; do
  if "$tool" watermark "$work/doc.pdf" "$work/bad.pdf" --image "$work/pic.$bad" 2>"$work/err"; then fail "$bad accepted"; fi
  [ ! -e "$work/bad.pdf" ] || fail "$bad: output written"
done
grep -q "metafile cannot be used here" <(cat "$work/err"; "$tool" watermark "$work/doc.pdf" "$work/bad.pdf" --image "$work/pic.wmf" 2>&1 || true) ||
  fail "no clear message for a metafile"
echo "pdf_image_watermark: all checks passed"
