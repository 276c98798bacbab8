#!/usr/bin/env bash
# bench/pdf_rewrite.sh [BIN_DIR]: times `veltrane-pdf rewrite` (lazy and --load-all) against
# `qpdf in out` and `mutool clean in out` on generated 2000- and 4000-page PDFs (hyperfine, side
# by side), and measures peak memory with /usr/bin/time -v. Prints markdown tables for
# bench/README.md.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
tool=$bin/veltrane-pdf
for need in gs qpdf mutool hyperfine /usr/bin/time; do
  command -v "$need" >/dev/null || { echo "bench: $need not installed" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

make_ps() {  # make_ps FILE PAGES: text and a filled box on every page
  cat >"$1" <<PS
%!PS
/Helvetica findfont 12 scalefont setfont
1 1 $2 {
  /n exch def
  72 720 moveto (Page ) show n 10 string cvs show
  72 690 moveto (The quick brown fox jumps over the lazy dog.) show
  0.5 setgray 72 600 moveto 300 0 rlineto 0 -100 rlineto -300 0 rlineto closepath fill 0 setgray
  showpage
} for
PS
}
for pages in 2000 4000; do
  make_ps "$work/p$pages.ps" "$pages"
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$work/p$pages.pdf" "$work/p$pages.ps"
done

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
  for c in "rewrite" "rewrite --load-all"; do
    kb=$(/usr/bin/time -v "$tool" $c "$in" "$work/m.pdf" 2>&1 >/dev/null | awk '/Maximum resident/ {print $6}')
    [ "$c" = "rewrite --load-all" ] && kb=$(/usr/bin/time -v "$tool" rewrite "$in" "$work/m.pdf" --load-all 2>&1 >/dev/null | awk '/Maximum resident/ {print $6}')
    echo "| veltrane-pdf $c | $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }') | $limit |"
  done
  for c in "qpdf" "mutool clean"; do
    kb=$(/usr/bin/time -v $c "$in" "$work/m.pdf" 2>&1 >/dev/null | awk '/Maximum resident/ {print $6}')
    echo "| $c | $(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }') | |"
  done
done
