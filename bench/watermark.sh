#!/usr/bin/env bash
# bench/watermark.sh [BIN_DIR]: times `veltrane-pdf watermark` (one text watermark on every page,
# standard font and subset font) against our own `rewrite` of the same file and `qpdf --overlay`
# of a one-page stamp, on generated 2000- and 4000-page PDFs (hyperfine, side by side), and
# compares output sizes with the input. Prints markdown tables for bench/README.md.
set -euo pipefail
source "$(dirname "$0")/text_pages.sh"
pdf_bench_start "${1:-build/bin}" gs qpdf hyperfine
for pages in 2000 4000; do text_pages_pdf "$pages"; done
cat >"$work/stamp.ps" <<'PS'
%!PS
/Helvetica findfont 24 scalefont setfont 0 0 1 setrgbcolor 260 396 moveto (DRAFT) show showpage
PS
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$work/stamp.pdf" "$work/stamp.ps"

runs=${BENCH_RUNS:-10}
for pages in 2000 4000; do
  in=$work/p$pages.pdf
  echo
  echo "### $pages pages ($(($(stat -c %s "$in") / 1024)) KiB input)"
  echo
  hyperfine -N --warmup 1 --runs "$runs" --export-markdown "$work/t$pages.md" \
    -n "veltrane-pdf watermark (standard font)" "$tool watermark $in $work/a.pdf --text DRAFT" \
    -n "veltrane-pdf watermark (subset font)" "$tool watermark $in $work/b.pdf --text DRAFT --font DejaVu\\ Sans" \
    -n "veltrane-pdf rewrite" "$tool rewrite $in $work/c.pdf" \
    -n "qpdf --overlay stamp" "qpdf $in --overlay $work/stamp.pdf --repeat=1 -- $work/d.pdf" >/dev/null
  cat "$work/t$pages.md"
  echo
  echo "| Output | Size (KiB) | Output / input |"
  echo "|:---|---:|---:|"
  for f in a b c d; do
    awk -v o="$(stat -c %s "$work/$f.pdf")" -v i="$(stat -c %s "$in")" -v n="$f" 'BEGIN {
      split("a:watermark (standard font),b:watermark (subset font),c:rewrite,d:qpdf --overlay", m, ",");
      for (k in m) { split(m[k], p, ":"); if (p[1] == n) name = p[2] }
      printf "| %s | %.0f | %.2f |\n", name, o / 1024, o / i }'
  done
done
