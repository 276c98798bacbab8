#!/usr/bin/env bash
# veltrane-pdf watermark and watermark-list, judged by poppler and qpdf: pages hit only as the
# range says and with their own numbers, every page keeps its words (also on a Ghostscript file
# whose pages inherit their resources), left-top is the visual top-left on rotated pages, a list
# watermark applied twice leaves one mark, links and one subset font, a PDF-page watermark repeats
# its pages and keeps the Producer, shapes render where asked, a failing entry writes nothing.
# $1 = the folder holding veltrane-pdf.
set -euo pipefail
bin=${1:-build/bin}
for tool in pdftotext pdfinfo pdffonts pdftoppm qpdf python3 gs; do
  command -v $tool >/dev/null || { echo "skip: $tool missing"; exit 0; }
done
[ -x "$bin/veltrane-pdf" ] || { echo "skip: $bin/veltrane-pdf not built"; exit 0; }
tool=$bin/veltrane-pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# PAGES ROTATIONS OUT: pages with their own words ("body<n> stays here") and the given rotations.
make_pdf() {
  python3 - "$@" <<'PY'
import sys
n, rot, path = int(sys.argv[1]), [int(r) for r in sys.argv[2].split(",")], sys.argv[3]
objs = ["<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count %d /Kids [%s] /Resources << /Font << /F1 3 0 R >> >> >>"
        % (n, " ".join("%d 0 R" % (4 + 2 * i) for i in range(n))),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>"]
for i in range(n):
    c = "BT /F1 12 Tf 72 400 Td (body%d stays here) Tj ET" % (i + 1)
    objs.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate %d /Contents %d 0 R >>"
                % (rot[i % len(rot)], 5 + 2 * i))
    objs.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(c), c))
out, offsets = "%PDF-1.4\n", []
for i, o in enumerate(objs):
    offsets.append(len(out))
    out += "%d 0 obj\n%s\nendobj\n" % (i + 1, o)
xref = len(out)
out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + "".join("%010d 00000 n \n" % o for o in offsets)
out += "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(path, "w").write(out)
PY
}

# The range syntax: 2, 4-6 and the last page, each with its own number; every page keeps its words.
make_pdf 10 0 "$work/ten.pdf"
"$tool" watermark "$work/ten.pdf" "$work/range.pdf" --text "DRAFT %PageNumber%/%PageTotal%" --pages "2,4-6,-1"
qpdf --check "$work/range.pdf" >/dev/null || fail "qpdf rejects range.pdf"
for p in $(seq 1 10); do
  text=$(pdftotext -f "$p" -l "$p" "$work/range.pdf" -)
  [[ $text == *"body$p stays here"* ]] || fail "page $p lost its words: $text"
  case $p in 2|4|5|6|10) [[ $text == *"DRAFT $p/10"* ]] || fail "page $p has no DRAFT $p/10: $text" ;;
  *) [[ $text != *DRAFT* ]] || fail "page $p was stamped: $text" ;; esac
done

# The generated 2000-page file (Ghostscript's pages inherit their resources): the word count of
# every page grows by the watermark's words only.
source "$(dirname "$0")/../../bench/text_pages.sh"
text_pages_pdf 2000
"$tool" watermark "$work/p2000.pdf" "$work/gs_out.pdf" --text "TOP SECRET" --layout stretch --opacity 80 --background
qpdf --check "$work/gs_out.pdf" >/dev/null || fail "qpdf rejects gs_out.pdf"
words_per_page() { pdftotext "$1" - | python3 -c 'import sys; print(*[len(p.split()) for p in sys.stdin.read().split("\f")[:-1]])'; }
python3 - "$(words_per_page "$work/p2000.pdf")" "$(words_per_page "$work/gs_out.pdf")" <<'PY' || fail "word counts"
import sys
before, after = [list(map(int, a.split())) for a in sys.argv[1:3]]
assert len(before) == len(after) == 2000, (len(before), len(after))
bad = [i + 1 for i, (b, a) in enumerate(zip(before, after)) if a != b + 2]
assert not bad, "pages %s: %s -> %s" % (bad[:5], before[bad[0] - 1], after[bad[0] - 1])
PY

# Rotated pages: left-top is the top-left as shown, upright; shadow, highlight and a link.
make_pdf 4 0,90,180,270 "$work/rot.pdf"
"$tool" watermark "$work/rot.pdf" "$work/rot_out.pdf" --text "CORNER" --position LT --margins 36,36,0,0 \
  --font Courier-Bold --shadow 808080 --highlight FFFF00 --link https://example.org/policy
qpdf --check "$work/rot_out.pdf" >/dev/null || fail "qpdf rejects rot_out.pdf"
pdftotext -bbox "$work/rot_out.pdf" - | python3 -c '
import re, sys
pages = sys.stdin.read().split("<page ")[1:]
assert len(pages) == 4, len(pages)
for i, page in enumerate(pages):
    words = re.findall(r"<word xMin=\"([\d.]+)\" yMin=\"([\d.]+)\" xMax=\"([\d.]+)\" yMax=\"([\d.]+)\">CORNER<", page)
    assert len(words) == 2, "page %d: %d CORNERs (text and shadow)" % (i + 1, len(words))
    text, shadow = sorted(tuple(map(float, w)) for w in words)
    x0, y0, x1, y1 = text
    assert abs(x0 - 36) < 4 and 30 < y0 < 50 and x1 - x0 > y1 - y0, "page %d: CORNER at %s" % (i + 1, text)
    assert 6 < shadow[0] - x0 < 11 and 3 < shadow[1] - y0 < 7, "page %d: shadow at %s" % (i + 1, shadow)
' || fail "CORNER is not at the visual top-left of every page"
[ "$(pdfinfo -url "$work/rot_out.pdf" | grep -c 'https://example.org/policy')" -eq 4 ] || fail "pdfinfo -url"

# A list file applied twice: one mark, one copy of the text; a subset font is one embedded font.
"$tool" watermark "$work/ten.pdf" "$work/dummy.pdf" --text x >/dev/null
cat >"$work/list.wm" <<'XML'
<?xml version="1.0"?>
<WaterMarks><WatermarkVersion>1.1</WatermarkVersion>
<TextWM Name="Stamp"><Text>Approved</Text><StandardFont>-1</StandardFont><fontname>DejaVu Sans</fontname>
  <MarkGuid>{11111111-2222-4333-8444-555555555555}</MarkGuid></TextWM>
<TextWM Name="Other"><Text>Other</Text></TextWM>
<PDFWM Name="No page"/>
</WaterMarks>
XML
"$tool" watermark-list "$work/list.wm" | grep -q $'^1\ttext\tStamp\t"Approved"$' || fail "watermark-list"
"$tool" watermark "$work/ten.pdf" "$work/once.pdf" --list "$work/list.wm" --only Stamp
"$tool" watermark "$work/once.pdf" "$work/twice.pdf" --list "$work/list.wm" --only Stamp
qpdf --check "$work/twice.pdf" >/dev/null || fail "qpdf rejects twice.pdf"
[ "$(pdftotext -f 3 -l 3 "$work/twice.pdf" - | grep -c Approved)" -eq 1 ] || fail "applied twice"
[ "$(pdfinfo -custom "$work/twice.pdf" | grep -c '{11111111-2222-4333-8444-555555555555}')" -eq 1 ] || fail "mark"
[ "$(pdffonts "$work/twice.pdf" | grep -c 'Type 3')" -eq 1 ] || fail "one subset font: $(pdffonts "$work/twice.pdf")"

# A two-page PDF watermark on five pages: 1, 2, 1, 2, 1; page count and Producer stay.
make_pdf 5 0 "$work/five.pdf"
gs -q -dSAFER -sDEVICE=pdfwrite -o "$work/stamp2.pdf" -c '/Helvetica findfont 30 scalefont setfont
  100 100 moveto (STAMPONE) show showpage 100 100 moveto (STAMPTWO) show showpage'
"$tool" watermark "$work/five.pdf" "$work/stamped.pdf" --pdf "$work/stamp2.pdf" --background
qpdf --check "$work/stamped.pdf" >/dev/null || fail "qpdf rejects stamped.pdf"
for p in 1 2 3 4 5; do
  text=$(pdftotext -f "$p" -l "$p" "$work/stamped.pdf" -)
  want=$([ $((p % 2)) -eq 1 ] && echo STAMPONE || echo STAMPTWO)
  [[ $text == *"body$p stays here"* && $text == *"$want"* ]] || fail "stamped page $p: $text"
done
[ "$(pdfinfo "$work/stamped.pdf" | grep -E '^(Pages|Producer):')" = "$(pdfinfo "$work/five.pdf" | grep -E '^(Pages|Producer):')" ] ||
  fail "page count or Producer changed"

# Shapes render where asked: a filled red circle of 100 points in the top-left corner, a blue
# line across the middle.
"$tool" watermark "$work/five.pdf" "$work/circle.pdf" --shape circle --fill FF0000 --layout origin --size 100,100 --position LT
"$tool" watermark "$work/circle.pdf" "$work/shapes.pdf" --shape line --line-width 6 --name Line
qpdf --check "$work/shapes.pdf" >/dev/null || fail "qpdf rejects shapes.pdf"
pdftoppm -r 72 -f 2 -l 2 -singlefile "$work/shapes.pdf" "$work/shapes"
python3 - "$work/shapes.ppm" <<'PY' || fail "shapes are not where asked"
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
pixels = parts[4]
def at(x, y):
    i = 3 * (y * w + x)
    return tuple(pixels[i:i + 3])
assert (w, h) == (612, 792), (w, h)
assert at(50, 50) == (255, 0, 0), at(50, 50)        # inside the circle
assert at(3, 3) == (255, 255, 255), at(3, 3)        # outside it, in its box's corner
assert at(300, 396)[2] > 200 and at(300, 396)[0] < 60, at(300, 396)  # the blue line
assert at(300, 380) == (255, 255, 255), at(300, 380)
PY

# A failing entry (a PDF watermark without a PDF), a bad value, bad usage: nothing written.
if "$tool" watermark "$work/ten.pdf" "$work/none.pdf" --list "$work/list.wm" 2>/dev/null; then fail "exit 0"; fi
[ ! -e "$work/none.pdf" ] || fail "a failing list wrote its output"
sed 's|<Text>Other</Text>|<Opacity>lots</Opacity>|' "$work/list.wm" >"$work/bad.wm"
if "$tool" watermark "$work/ten.pdf" "$work/none.pdf" --list "$work/bad.wm" --only Stamp 2>/dev/null; then fail "bad value"; fi
[ ! -e "$work/none.pdf" ] || fail "a bad list wrote its output"
set +e
"$tool" watermark "$work/ten.pdf" "$work/none.pdf" --text x --position XY 2>/dev/null
[ $? -eq 2 ] || fail "bad --position is not a usage error"
set -e
echo "pdf_watermark: all checks passed"
