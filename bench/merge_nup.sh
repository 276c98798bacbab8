#!/usr/bin/env bash
# Merge and several-pages-per-sheet speed beside peers, run side by side with hyperfine.
#   bench/merge_nup.sh [build/bin]
# Merges 50 and 500 small generated PDFs (veltrane-pdf merge, qpdf --empty --pages, mutool merge)
# and lays a 2000-page PDF out four per sheet next to a plain rewrite of it.
set -euo pipefail
bin=${1:-build/bin}
tool=$(cd "$bin" && pwd)/veltrane-pdf
for need in gs qpdf mutool hyperfine; do
  command -v "$need" >/dev/null || { echo "needs $need" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One small three-page source, copied under 500 names (each file is read on its own).
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sPAPERSIZE=a4 -sOutputFile=small.pdf -c \
  "/Helvetica findfont 24 scalefont setfont 1 1 3 { 72 700 moveto (Small page ) show 3 string cvs show showpage } for"
for i in $(seq 1 500); do cp small.pdf "s$i.pdf"; done
list50=$(for i in $(seq 1 50); do printf 's%d.pdf ' "$i"; done)
list500=$(for i in $(seq 1 500); do printf 's%d.pdf ' "$i"; done)

# The 2000-page document: one line of text and a box per page.
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sPAPERSIZE=a4 -sOutputFile=big.pdf -c \
  "/Helvetica findfont 18 scalefont setfont 1 1 2000 { 72 760 moveto (Page ) show 5 string cvs show 72 100 200 300 rectstroke showpage } for"

hyperfine -N -w 2 -r 10 --export-markdown merge50.md \
  "$tool merge out.pdf $list50" "qpdf --empty --pages $list50 -- q.pdf" "mutool merge -o u.pdf $list50"
hyperfine -N -w 1 -r 5 --export-markdown merge500.md \
  "$tool merge out.pdf $list500" "qpdf --empty --pages $list500 -- q.pdf" "mutool merge -o u.pdf $list500"
cat merge50.md merge500.md
if "$tool" --help | grep -q "^  nup "; then
  hyperfine -N -w 2 -r 20 --export-markdown nup.md \
    "$tool nup big.pdf n.pdf --n 4" "$tool rewrite big.pdf r.pdf"
  cat nup.md
fi
