#!/usr/bin/env bash
# bench/pdf_repair.sh [BIN_DIR]: times `veltrane-pdf rewrite` against `mutool clean in out` and
# `qpdf in out` (hyperfine, side by side) on two inputs:
#   - the generated 2000-page text file (tests/fixtures/make_page_tree_shapes.py --large 2000)
#     with its cross-reference table removed, which every program must repair;
#   - a generated 200-page file with a deflated 400 x 400 RGB picture on every page.
# Prints markdown tables for bench/README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/text_pages.sh"
pdf_bench_start "${1:-build/bin}" qpdf mutool hyperfine python3
runs=${BENCH_RUNS:-10}

python3 "$here/tests/fixtures/make_page_tree_shapes.py" "$work" --large 2000 >/dev/null
python3 "$here/tests/fixtures/make_damaged_pdfs.py" "$work/text2000.pdf" "$work" >/dev/null
python3 - "$work/images200.pdf" <<'PY'
import sys, zlib
side, pages = 400, 200
objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>"}
kids = []
for p in range(pages):
    image, content, page = 3 + 3 * p, 4 + 3 * p, 5 + 3 * p
    pixels = bytes((x * 7 + y * 3 + p * 11) & 0xFF for y in range(side) for x in range(side * 3))
    data = zlib.compress(pixels)
    objects[image] = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                      b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n" % (side, side, len(data))
                      + data + b"\nendstream")
    draw = b"q 400 0 0 400 100 200 cm /Im0 Do Q BT /F1 24 Tf 100 100 Td (Picture %d) Tj ET" % (p + 1)
    objects[content] = b"<< /Length %d >>\nstream\n" % len(draw) + draw + b"\nendstream"
    objects[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Resources "
                     b"<< /XObject << /Im0 %d 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 "
                     b"/BaseFont /Helvetica >> >> >> >>" % (content, image))
    kids.append(b"%d 0 R" % page)
objects[2] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(kids))
out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = {}
for n in sorted(objects):
    offsets[n] = len(out)
    out += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
xref = len(out)
size = max(objects) + 1
out += b"xref\n0 %d\n0000000000 65535 f \n" % size
out += b"".join(b"%010d 00000 n \n" % offsets[n] for n in range(1, size))
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
open(sys.argv[1], "wb").write(out)
PY

compare() {  # compare TITLE INPUT
  local in=$2
  echo
  echo "### $1 ($(($(stat -c %s "$in") / 1024)) KiB input)"
  echo
  hyperfine -N -i --warmup 2 --runs "$runs" --export-markdown "$work/t.md" \
    -n "veltrane-pdf rewrite" "$tool rewrite $in $work/a.pdf" \
    -n "mutool clean in out" "mutool clean $in $work/b.pdf" \
    -n "qpdf in out" "qpdf $in $work/c.pdf" >/dev/null
  cat "$work/t.md"
}
compare "Repair: 2000 text pages, cross-reference table removed" "$work/text2000-no-table.pdf"
compare "Rewrite: 200 pages with a picture each" "$work/images200.pdf"
