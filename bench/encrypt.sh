#!/usr/bin/env bash
# Speed of `veltrane-pdf encrypt` (RC4 128-bit) beside qpdf and mutool on a generated 2000-page
# PDF, measured side by side with hyperfine. Usage: bench/encrypt.sh [build/bin] [pages]
set -euo pipefail
bin=${1:-build/bin}
pages=${2:-2000}
work=${TMPDIR:-/tmp}/veltrane-bench-encrypt
mkdir -p "$work"
in="$work/pages-$pages.pdf"

# Every page has its own content stream of text and a shared font; the information dictionary
# carries strings, so that both streams and strings are enciphered.
if [ ! -s "$in" ]; then
  awk -v pages="$pages" 'BEGIN {
    ORS = "\n"
    print "%PDF-1.4"
    print "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj"
    kids = ""
    for (p = 0; p < pages; p++) kids = kids " " (5 + 2 * p) " 0 R"
    print "2 0 obj << /Type /Pages /Count " pages " /Kids [" kids " ] >> endobj"
    print "3 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj"
    print "4 0 obj << /Title (Generated benchmark document) /Author (Veltrane bench) >> endobj"
    for (p = 0; p < pages; p++) {
      n = 5 + 2 * p
      print n " 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " (n + 1) " 0 R /Resources << /Font << /F1 3 0 R >> >> >> endobj"
      body = "BT /F1 10 Tf 50 750 Td 12 TL"
      for (l = 0; l < 40; l++) body = body sprintf(" (Page %d line %d: the quick brown fox jumps over the lazy dog) '\''", p + 1, l + 1)
      body = body " ET"
      print (n + 1) " 0 obj << /Length " length(body) " >> stream"
      print body
      print "endstream endobj"
    }
    print "trailer << /Root 1 0 R /Info 4 0 R /Size " (5 + 2 * pages) " >>"
    print "%%EOF"
  }' > "$work/raw.pdf"
  qpdf --object-streams=disable "$work/raw.pdf" "$in" 2>/dev/null || [ -s "$in" ]
fi
ls -l "$in"

hyperfine --warmup 1 --runs 10 \
  -n "veltrane-pdf encrypt" "$bin/veltrane-pdf encrypt $in $work/ours.pdf --owner o --user u --strength 128 --allow print" \
  -n "qpdf --encrypt" "qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n -- $in $work/qpdf.pdf" \
  -n "mutool clean -E rc4-128" "mutool clean -E rc4-128 -O o -U u $in $work/mutool.pdf" \
  "${@:3}"
