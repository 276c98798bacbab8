#!/usr/bin/env bash
# Merging, several pages per sheet and page deletion, judged by qpdf, pdfinfo, pdftotext and
# pdftoppm. $1 is the folder holding veltrane-pdf.
set -euo pipefail
bin=${1:-build/bin}
tool=$bin/veltrane-pdf
for need in gs qpdf pdfinfo pdftotext pdftoppm cmp; do
  command -v "$need" >/dev/null || { echo "pdf_merge_nup: skipped, $need is not installed"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_merge_nup: skipped, $tool is not built"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "pdf_merge_nup: FAIL: $*" >&2; exit 1; }

# Pages with one line of text each (and a filled box, so renders have something to compare).
make_pdf() {  # out media(a4|letter) label pages
  local out=$1 media=$2 label=$3 pages=$4 ps=""
  for i in $(seq 1 "$pages"); do
    ps+="/Helvetica findfont 30 scalefont setfont 60 700 moveto ($label page $i) show "
    ps+="0.$i setgray $((40 * i)) 200 120 160 rectfill 0 setgray showpage "
  done
  gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sPAPERSIZE="$media" -dFIXEDMEDIA -sOutputFile="$out" -c "$ps"
}
make_pdf "$work/a.pdf" a4 Alpha 3
make_pdf "$work/b.pdf" letter Bravo 2
make_pdf "$work/c0.pdf" a4 Charlie 1
qpdf --object-streams=generate "$work/c0.pdf" "$work/c.pdf"   # cross-reference stream input
make_pdf "$work/five.pdf" a4 Five 5

check() { qpdf --check "$1" >/dev/null 2>&1 || fail "qpdf --check $1"; }

# Merge: text in input order, valid file, sizes kept.
"$tool" merge "$work/m.pdf" "$work/a.pdf" "$work/b.pdf" "$work/c.pdf" || fail "merge"
check "$work/m.pdf"
for f in a b c; do pdftotext "$work/$f.pdf" -; done >"$work/expected.txt"
pdftotext "$work/m.pdf" - >"$work/merged.txt"
cmp -s "$work/expected.txt" "$work/merged.txt" || fail "merged text differs from the inputs' texts"
[ "$(pdfinfo "$work/m.pdf" | awk '/^Pages:/ {print $2}')" = 6 ] || fail "merged page count"
pdfinfo -f 4 -l 4 "$work/m.pdf" | grep -Eq "Page +4 size: +612 x 792" || fail "letter page size after merge"

# A failing merge (encrypted input) leaves the existing output alone.
qpdf --encrypt u o 256 -- "$work/b.pdf" "$work/locked.pdf"
cp "$work/m.pdf" "$work/keep.pdf"
if "$tool" merge "$work/keep.pdf" "$work/a.pdf" "$work/locked.pdf" 2>"$work/err.txt"; then
  fail "merge with an encrypted input succeeded"
fi
grep -q encrypted "$work/err.txt" || fail "no reason given for the failed merge"
cmp -s "$work/m.pdf" "$work/keep.pdf" || fail "failed merge changed the output"
[ -z "$(ls -A "$work" | grep '^\.')" ] || fail "scratch files left behind"

# Four per sheet: five A4 pages give two sheets of 1190 x 1684 points.
if ! "$tool" --help | grep -q "^  nup "; then
  echo "pdf_merge_nup: nup is not built yet; its checks are skipped"
else
"$tool" nup "$work/five.pdf" "$work/n.pdf" --n 4 || fail "nup"
check "$work/n.pdf"
[ "$(pdfinfo "$work/n.pdf" | awk '/^Pages:/ {print $2}')" = 2 ] || fail "sheet count"
pdfinfo -f 1 -l 2 "$work/n.pdf" | grep -Ec "size: +1190 x 1684 pts" | grep -q 2 || fail "sheet sizes"
# Each cell shows its page: render at 72 dpi so cells start on whole pixels.
for k in 1 2 3 4; do
  x=$(( (k - 1) % 2 * 595 )); y=$(( (k - 1) / 2 * 842 ))
  pdftoppm -r 72 -gray -f "$k" -l "$k" "$work/five.pdf" >"$work/page$k.pgm"
  pdftoppm -r 72 -gray -f 1 -l 1 -x $x -y $y -W 595 -H 842 "$work/n.pdf" >"$work/cell$k.pgm"
  cmp -s "$work/page$k.pgm" "$work/cell$k.pgm" || fail "cell $k does not show page $k"
done
pdftotext -f 2 -l 2 "$work/n.pdf" - | grep -q "Five page 5" || fail "second sheet lacks page 5"

# Gutters and margins in inches: 0.5 inch margins and 0.25 inch gaps on a 2 x 1 sheet.
"$tool" nup "$work/five.pdf" "$work/g.pdf" --n 2 --gutter 0.25,0.25 --margins 0.5,0.5,0.5,0.5 || fail "nup with gaps"
pdfinfo -f 1 -l 1 "$work/g.pdf" | grep -Eq "size: +1280 x 914 pts" || fail "sheet size with gaps and margins"
fi

# Deleting pages keeps the others and at least one.
"$tool" delete-pages "$work/a.pdf" "$work/d.pdf" 2 1 || fail "delete-pages"
check "$work/d.pdf"
[ "$(pdftotext "$work/d.pdf" - | grep -c page)" = 2 ] || fail "pages left after deleting one"
pdftotext "$work/d.pdf" - | grep -q "Alpha page 2" && fail "deleted page still shown"
"$tool" delete-pages "$work/a.pdf" "$work/d1.pdf" 1 3 || fail "delete-pages of all pages"
[ "$(pdfinfo "$work/d1.pdf" | awk '/^Pages:/ {print $2}')" = 1 ] || fail "the last page must stay"
echo "pdf_merge_nup: ok"
