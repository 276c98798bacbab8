#!/usr/bin/env bash
# bench/live_watermark.sh [BIN_DIR]: times `veltrane-pdf watermark --date` (a date field on every
# page and the open script) against our own `rewrite` and the text watermark of the same file, on
# the generated 2000- and 4000-page PDFs (hyperfine, side by side); peak memory and output size.
# Prints markdown tables for bench/README.md.
set -euo pipefail
source "$(dirname "$0")/text_pages.sh"
pdf_bench_start "${1:-build/bin}" gs hyperfine
runs=${BENCH_RUNS:-5}
for pages in 2000 4000; do
  text_pages_pdf "$pages"
  in=$work/p$pages.pdf
  echo
  echo "### $pages pages ($(($(stat -c %s "$in") / 1024)) KiB input)"
  echo
  hyperfine -N --warmup 1 --runs "$runs" --export-markdown "$work/t$pages.md" \
    -n "veltrane-pdf watermark --date" "$tool watermark $in $work/a.pdf --date Printed\\ {yyyy-mm-dd}" \
    -n "veltrane-pdf watermark --text" "$tool watermark $in $work/b.pdf --text DRAFT" \
    -n "veltrane-pdf rewrite" "$tool rewrite $in $work/c.pdf" >/dev/null
  cat "$work/t$pages.md"
  echo
  echo "| Command | Peak memory (MiB) | Output / input size |"
  echo "|:---|---:|---:|"
  for f in a c; do
    args=(rewrite "$in" "$work/$f.pdf")
    [ $f = a ] && args=(watermark "$in" "$work/$f.pdf" --date "Printed {yyyy-mm-dd}")
    kib=$(/usr/bin/time -f %M "$tool" "${args[@]}" 2>&1 >/dev/null | tail -1)
    awk -v m="$kib" -v o="$(stat -c %s "$work/$f.pdf")" -v i="$(stat -c %s "$in")" -v n="${args[0]}" \
      'BEGIN { printf "| %s | %.1f | %.2f |\n", n, m / 1024, o / i }'
  done
done
