#!/usr/bin/env bash
# bench/number_pages.sh [BIN_DIR]: times `veltrane-pdf number` with a standard font and with a
# subset font beside a plain `veltrane-pdf rewrite` of the same file and beside mutool numbering
# the pages through its script interface, on Ghostscript-generated PDFs of 1000, 2000 and 4000
# pages (the same text pages as the rewrite benchmark), to show the ratio and the growth.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
tool=$bin/veltrane-pdf
for need in gs mutool hyperfine; do
  command -v "$need" >/dev/null || { echo "bench: $need not installed" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/number_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# mutool's script interface: one more content stream per page holding the number.
cat > "$work/number.js" <<'JS'
var doc = new PDFDocument(scriptArgs[0]);
var font = doc.addSimpleFont(new Font("Helvetica"), "Latin");
var n = doc.countPages();
for (var i = 0; i < n; ++i) {
  var page = doc.findPage(i);
  var res = page.get("Resources");
  if (!res.get("Font").isDictionary()) res.put("Font", doc.newDictionary());
  res.get("Font").put("VNum", font);
  var contents = page.get("Contents");
  var array = doc.newArray();
  if (contents.isArray()) { for (var k = 0; k < contents.length; ++k) array.push(contents.get(k)); }
  else array.push(contents);
  array.push(doc.addStream("q BT /VNum 12 Tf 300 36 Td (" + (i + 1) + ") Tj ET Q"));
  page.put("Contents", array);
}
doc.save(scriptArgs[1]);
JS

runs=${BENCH_RUNS:-10}
for pages in 1000 2000 4000; do
  cat >"$work/p.ps" <<PS
%!PS
/Helvetica findfont 12 scalefont setfont
1 1 $pages {
  /n exch def
  72 720 moveto (Page ) show n 10 string cvs show
  72 690 moveto (The quick brown fox jumps over the lazy dog.) show
  0.5 setgray 72 600 moveto 300 0 rlineto 0 -100 rlineto -300 0 rlineto closepath fill 0 setgray
  showpage
} for
PS
  in=$work/p$pages.pdf
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$in" "$work/p.ps"
  echo
  echo "### $pages pages ($(( $(stat -c %s "$in") / 1024 )) KiB input)"
  echo
  hyperfine -N --warmup 2 --runs "$runs" --export-markdown "$work/t.md" \
    -n "veltrane-pdf rewrite" "$tool rewrite $in $work/a.pdf" \
    -n "veltrane-pdf number --font Helvetica" "$tool number $in $work/b.pdf --font Helvetica" \
    -n "veltrane-pdf number --font 'DejaVu Sans' (subset)" "$tool number $in $work/c.pdf --font 'DejaVu Sans' --prefix 'Seite № '" \
    -n "mutool run number.js" "mutool run $work/number.js $in $work/d.pdf" >/dev/null
  cat "$work/t.md"
done
