#!/usr/bin/env bash
# bench/number_pages.sh [BIN_DIR]: times `veltrane-pdf number` with a standard font and with a
# subset font beside a plain `veltrane-pdf rewrite` of the same file and beside mutool numbering
# the pages through its script interface, on Ghostscript-generated PDFs of 1000, 2000 and 4000
# pages (the same text pages as the rewrite benchmark), to show the ratio and the growth.
set -euo pipefail
source "$(dirname "$0")/text_pages.sh"
pdf_bench_start "${1:-build/bin}" gs mutool hyperfine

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
  text_pages_pdf "$pages"
  in=$work/p$pages.pdf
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
