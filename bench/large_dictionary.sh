#!/usr/bin/env bash
# bench/large_dictionary.sh [BIN_DIR]: times `veltrane-pdf rewrite --load-all` against `qpdf in out`
# and `mutool clean in out` (hyperfine, side by side) on generated PDFs whose catalog holds one
# /Dests dictionary of 10,000 and of 100,000 names, each naming a destination on the one page.
# Loading parses every key of that dictionary and saving writes it from the object model.
# Prints markdown tables for bench/README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/bench/text_pages.sh"
pdf_bench_start "${1:-build/bin}" qpdf mutool hyperfine python3
runs=${BENCH_RUNS:-5}

for keys in 10000 100000; do
  python3 - "$here/tests/fixtures" "$work/d$keys.pdf" "$keys" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from make_page_tree_shapes import Pdf
path, keys = sys.argv[2], int(sys.argv[3])
pdf = Pdf()
catalog, pages, page = pdf.reserve(), pdf.reserve(), pdf.reserve()
content = pdf.stream("BT /F1 24 Tf 72 720 Td (Named destinations) Tj ET")
dests = "\n".join("/Dest%06d [%d 0 R /XYZ 0 %d 0]" % (k, page, 792 - k % 700) for k in range(keys))
names = pdf.add("<<\n%s\n>>" % dests)
pdf.add("<< /Type /Catalog /Pages %d 0 R /Dests %d 0 R >>" % (pages, names), catalog)
pdf.add("<< /Type /Pages /Count 1 /Kids [%d 0 R] >>" % page, pages)
pdf.add("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Contents %d 0 R /Resources "
        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>" % (pages, content), page)
pdf.write(path, catalog)
PY
  in=$work/d$keys.pdf
  echo
  echo "### /Dests with $keys names ($(($(stat -c %s "$in") / 1024)) KiB input)"
  echo
  hyperfine -N --warmup 1 --runs "$runs" --export-markdown "$work/t.md" \
    -n "veltrane-pdf rewrite --load-all" "$tool rewrite $in $work/a.pdf --load-all" \
    -n "qpdf in out" "qpdf $in $work/b.pdf" \
    -n "mutool clean in out" "mutool clean $in $work/c.pdf" >/dev/null
  cat "$work/t.md"
  # The rewritten file must still hold every name, in the order written.
  "$tool" rewrite "$in" "$work/a.pdf" --load-all
  qpdf --check "$work/a.pdf" >/dev/null
  written=$(grep -ac '^/Dest[0-9]* ' "$work/a.pdf" || true)
  order="in written order"
  grep -a '^/Dest[0-9]* ' "$work/a.pdf" | sort -c 2>/dev/null || order="OUT OF ORDER"
  echo
  echo "Rewritten file: $written of $keys names, $order."
done
