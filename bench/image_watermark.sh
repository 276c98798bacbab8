#!/usr/bin/env bash
# bench/image_watermark.sh [BIN_DIR]: times `veltrane-pdf watermark --image` (a JPEG logo and a
# PNG with alpha on every page) against our own `rewrite` of the same file, on the generated
# 2000-page file whose pages take their resources from the root
# (tests/fixtures/make_page_tree_shapes.py --large 2000), side by side with hyperfine; then the
# output's growth: the picture once plus what each page gains. Prints markdown for bench/README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/text_pages.sh"
pdf_bench_start "${1:-build/bin}" gs python3 hyperfine
python3 "$here/tests/fixtures/make_page_tree_shapes.py" "$work" --large 2000 >/dev/null
in=$work/text2000.pdf
cat >"$work/logo.ps" <<'PS'
%!PS
1 0 0 setrgbcolor 0 0 200 160 rectfill 0 0 1 setrgbcolor 200 0 200 160 rectfill
0 setgray /Helvetica-Bold findfont 60 scalefont setfont 40 170 moveto (LOGO) show showpage
PS
gs -q -dSAFER -sDEVICE=jpeg -g400x200 -r72 -o "$work/logo.jpg" "$work/logo.ps"
gs -q -dSAFER -sDEVICE=pngalpha -g400x200 -r72 -o "$work/logo.png" "$work/logo.ps"

runs=${BENCH_RUNS:-10}
echo "### 2000 pages ($(($(stat -c %s "$in") / 1024)) KiB input)"
echo
hyperfine -N --warmup 1 --runs "$runs" --export-markdown "$work/t.md" \
  -n "veltrane-pdf watermark --image logo.jpg" "$tool watermark $in $work/a.pdf --image $work/logo.jpg" \
  -n "veltrane-pdf watermark --image logo.png (alpha)" "$tool watermark $in $work/b.pdf --image $work/logo.png" \
  -n "veltrane-pdf rewrite" "$tool rewrite $in $work/c.pdf" >/dev/null
cat "$work/t.md"
echo
echo "| Output | Size (bytes) | Growth over rewrite (bytes) | Picture file (bytes) | Growth per page beyond the picture (bytes) |"
echo "|:---|---:|---:|---:|---:|"
rewrite=$(stat -c %s "$work/c.pdf")
for f in a:logo.jpg b:logo.png; do
  out=$work/${f%%:*}.pdf
  picture=$(stat -c %s "$work/${f#*:}")
  size=$(stat -c %s "$out")
  echo "| watermark --image ${f#*:} | $size | $((size - rewrite)) | $picture | $(((size - rewrite - picture) / 2000)) |"
done
echo "| rewrite | $rewrite | | | |"
