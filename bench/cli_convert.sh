#!/usr/bin/env bash
# bench/cli_convert.sh [BIN]: `veltrane IN OUT` beside `soffice --headless --convert-to pdf` on the
# same documents, a 5-page and a 100-page .docx, in one hyperfine run. Both start a fresh word
# processor per run, with a profile that is already set up. Output settings are the defaults
# (bookmarks off), as a fresh installation has them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/report_document.sh"
office_bench_start "${1:-$root/build/bin}"
mkdir -p "$work/out"
# Both sides get a profile that is already set up (a fresh one reruns the graphics self-tests,
# ~5 s per start): run Veltrane once and give soffice a copy of the profile it made.
cp "$root/demo/report.docx" "$work/warm.docx"
"$bin/veltrane" "$work/warm.docx" "$work/out/warm.pdf" || [ $? -eq 8 ]
cp -r "$VELTRANE_HOME"/state/office/profile-0 "$work/profile"

# The documents: one chapter per page (bench/report_document.sh).
make_document() {  # NAME PAGES
  report_fodt "$2" >"$work/$1.fodt"
  $lo --convert-to docx --outdir "$work" "$work/$1.fodt" >/dev/null 2>&1
}
make_document short 5
make_document long 100
for doc in short long; do
  pages=$($lo --convert-to pdf --outdir "$work/soffice" "$work/$doc.docx" >/dev/null 2>&1 && pdfinfo "$work/soffice/$doc.pdf" | awk '/^Pages:/ {print $2}')
  echo "$doc.docx: $pages pages"
done

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-markdown "$work/table.md" \
  -n "veltrane IN OUT, 5 pages" "$bin/veltrane $work/short.docx $work/out/short.pdf; test \$? -eq 8" \
  -n "soffice --convert-to pdf, 5 pages" "$lo --convert-to pdf --outdir $work/soffice $work/short.docx" \
  -n "veltrane IN OUT, 100 pages" "$bin/veltrane $work/long.docx $work/out/long.pdf; test \$? -eq 8" \
  -n "soffice --convert-to pdf, 100 pages" "$lo --convert-to pdf --outdir $work/soffice $work/long.docx"
cat "$work/table.md"
