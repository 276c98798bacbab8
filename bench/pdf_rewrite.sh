#!/usr/bin/env bash
# bench/pdf_rewrite.sh [BIN_DIR]: times `veltrane-pdf rewrite` (lazy and --load-all) against
# `qpdf in out` and `mutool clean in out` on generated 2000- and 4000-page PDFs (hyperfine, side
# by side), and measures peak memory with /usr/bin/time -v. Prints markdown tables for
# bench/README.md.
set -euo pipefail
source "$(dirname "$0")/text_pages.sh"
pdf_bench_start "${1:-build/bin}" gs qpdf mutool hyperfine /usr/bin/time
for pages in 2000 4000; do text_pages_pdf "$pages"; done

runs=${BENCH_RUNS:-10}
for pages in 2000 4000; do
  in=$work/p$pages.pdf
  size=$(stat -c %s "$in")
  echo
  echo "### $pages pages ($((size / 1024)) KiB input)"
  echo
  hyperfine -N --warmup 2 --runs "$runs" --export-markdown "$work/t$pages.md" \
    -n "veltrane-pdf rewrite" "$tool rewrite $in $work/a.pdf" \
    -n "veltrane-pdf rewrite --load-all" "$tool rewrite $in $work/b.pdf --load-all" \
    -n "qpdf in out" "qpdf $in $work/c.pdf" \
    -n "mutool clean in out" "mutool clean $in $work/d.pdf" >/dev/null
  cat "$work/t$pages.md"
  echo
  echo "| Command | Peak memory (MiB) | Limit 2.5 x input + 50 MB (MiB) |"
  echo "|:---|---:|---:|"
  limit=$(awk -v s="$size" 'BEGIN { printf "%.1f", (2.5 * s + 50e6) / 1048576 }')
  for opt in "" "--load-all"; do
    kb=$(/usr/bin/time -v "$tool" rewrite "$in" "$work/m.pdf" $opt 2>&1 >/dev/null | awk '/Maximum resident/ {print $6}')
    echo "| veltrane-pdf rewrite${opt:+ $opt} | $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }') | $limit |"
  done
  for c in "qpdf" "mutool clean"; do
    kb=$(/usr/bin/time -v $c "$in" "$work/m.pdf" 2>&1 >/dev/null | awk '/Maximum resident/ {print $6}')
    echo "| $c | $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }') | |"
  done
done
