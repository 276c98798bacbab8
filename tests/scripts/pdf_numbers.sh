#!/usr/bin/env bash
# veltrane-pdf number, judged by poppler and qpdf: each number sits centred at the bottom of the
# page as a viewer shows it (rotations 0, 90, 180, 270), reads upright, and the subset font's
# glyphs render and map back to their characters. $1 = the folder holding veltrane-pdf.
set -euo pipefail
bin=${1:-build/bin}
for tool in pdftotext pdftoppm pdffonts qpdf python3; do
  command -v $tool >/dev/null || { echo "skip: $tool missing"; exit 0; }
done
[ -x "$bin/veltrane-pdf" ] || { echo "skip: $bin/veltrane-pdf not built"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/in.pdf" <<'PY'
import sys
rotations = [0, 90, 180, 270]
objs = ["<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count %d /Kids [%s] >>" % (len(rotations), " ".join("%d 0 R" % (3 + i) for i in range(len(rotations))))]
for r in rotations:
    objs.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate %d >>" % r)
out, offsets = b"%PDF-1.4\n", []
for i, o in enumerate(objs):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (i + 1, o.encode())
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY

fail() { echo "FAIL: $*"; exit 1; }

# Standard font, bottom centre.
"$bin/veltrane-pdf" number "$work/in.pdf" "$work/std.pdf" --font Helvetica --offset 7
qpdf --check "$work/std.pdf" >/dev/null || fail "qpdf rejects std.pdf"
pdftotext -bbox "$work/std.pdf" - | python3 -c '
import re, sys
pages = sys.stdin.read().split("<page ")[1:]
assert len(pages) == 4, len(pages)
for i, page in enumerate(pages):
    w, h = (792.0, 612.0) if i % 2 else (612.0, 792.0)  # as shown: pages 2 and 4 lie on their side
    words = re.findall(r"xMin=\"([\d.]+)\" yMin=\"([\d.]+)\" xMax=\"([\d.]+)\" yMax=\"([\d.]+)\">([^<]*)<", page)
    assert len(words) == 1, (i, words)
    x0, y0, x1, y1 = map(float, words[0][:4])
    assert words[0][4] == str(7 + i), words
    assert abs((x0 + x1) / 2 - w / 2) < 1, (i, x0, x1, w)          # centred
    assert h - 36 - 14 < y1 < h - 30, (i, y1, h)                   # half an inch above the bottom
    assert 0 < x1 - x0 < 15 and y1 - y0 < 20, (i, x0, y0, x1, y1)  # upright, not turned
' || fail "numbers not where the table puts them"

# Subset font with a prefix outside Windows-1252, top right, red.
"$bin/veltrane-pdf" number "$work/in.pdf" "$work/sub.pdf" --font "DejaVu Sans" --size 18 \
  --prefix "Seite № " --position 2 --color FF0000 --type ROMAN
qpdf --check "$work/sub.pdf" >/dev/null || fail "qpdf rejects sub.pdf"
text=$(pdftotext "$work/sub.pdf" -)
for n in I II III IV; do grep -q "Seite № $n\$" <<<"$text" || fail "no 'Seite № $n' in: $text"; done
pdffonts "$work/sub.pdf" | grep -q "Type 3" || fail "no Type 3 font"
pdftoppm -f 1 -l 1 -r 36 -gray -x 150 -y 0 -W 156 -H 40 "$work/sub.pdf" "$work/strip"
python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(b"\n", 3)
dark = sum(1 for b in parts[3] if b < 200)
assert dark > 20, dark
' "$work"/strip-1.pgm || fail "subset glyphs do not render"

# A usage error leaves nothing behind.
"$bin/veltrane-pdf" number "$work/in.pdf" "$work/bad.pdf" --position 9 2>/dev/null && fail "position 9 accepted"
[ ! -e "$work/bad.pdf" ] || fail "output left behind after a usage error"
echo "pdf_numbers: ok"
