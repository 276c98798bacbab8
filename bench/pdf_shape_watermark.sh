#!/usr/bin/env bash
# bench/pdf_shape_watermark.sh [BIN_DIR]: times `veltrane-pdf watermark --shape` and `--pdf` (a
# one-page stamp) on every page of the generated 2000-page file
# (tests/fixtures/make_page_tree_shapes.py --large 2000) side by side with our own `rewrite`,
# `qpdf --overlay` and `--underlay` of the same stamp and pdftk's multistamp and multibackground
# (hyperfine), and compares output sizes with the input. Prints markdown tables for bench/README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/text_pages.sh"
pdf_bench_start "${1:-build/bin}" gs qpdf pdftk hyperfine python3
python3 "$here/tests/fixtures/make_page_tree_shapes.py" "$work" --large 2000
in=$work/text2000.pdf
gs -q -dSAFER -sDEVICE=pdfwrite -o "$work/stamp.pdf" -c \
  '/Helvetica findfont 48 scalefont setfont 0 0 1 setrgbcolor 150 400 moveto (LETTERHEAD) show showpage'

runs=${BENCH_RUNS:-5}
echo "### 2000 pages ($(($(stat -c %s "$in") / 1024)) KiB input)"
echo
hyperfine -N --warmup 1 --runs "$runs" --export-markdown "$work/t.md" \
  -n "veltrane-pdf watermark --shape circle" "$tool watermark $in $work/a.pdf --shape circle --fill FF0000 --opacity 128" \
  -n "veltrane-pdf watermark --pdf (foreground)" "$tool watermark $in $work/b.pdf --pdf $work/stamp.pdf" \
  -n "veltrane-pdf watermark --pdf --background" "$tool watermark $in $work/c.pdf --pdf $work/stamp.pdf --background" \
  -n "veltrane-pdf rewrite" "$tool rewrite $in $work/d.pdf" \
  -n "qpdf --overlay" "qpdf $in --overlay $work/stamp.pdf --repeat=1 -- $work/e.pdf" \
  -n "qpdf --underlay" "qpdf $in --underlay $work/stamp.pdf --repeat=1 -- $work/f.pdf" \
  -n "pdftk multistamp" "pdftk $in multistamp $work/stamp.pdf output $work/g.pdf" \
  -n "pdftk multibackground" "pdftk $in multibackground $work/stamp.pdf output $work/h.pdf" >/dev/null
cat "$work/t.md"
echo
echo "| Output | Size (KiB) | Output / input | Bytes added per page |"
echo "|:---|---:|---:|---:|"
for f in a:shape b:pdf c:"pdf background" d:rewrite e:"qpdf overlay" f:"qpdf underlay" g:"pdftk multistamp" \
  h:"pdftk multibackground"; do
  o=$(stat -c %s "$work/${f%%:*}.pdf")
  i=$(stat -c %s "$in")
  awk -v o="$o" -v i="$i" -v n="${f#*:}" 'BEGIN { printf "| %s | %.0f | %.2f | %.0f |\n", n, o / 1024, o / i, (o - i) / 2000 }'
done
