#!/usr/bin/env bash
# pdf_roundtrip.sh BIN_DIR: generates a corpus of varied PDFs (Ghostscript, LibreOffice, qpdf
# variants: object streams, cross-reference streams, linearized, QDF, uncompressed, incremental
# updates, hybrid references, a 2000-page file), keeps those that `qpdf --check` passes cleanly
# and that are not encrypted, and checks that `veltrane-pdf rewrite` (with and without
# --load-all) writes files that qpdf accepts with the same page count and the same text.
set -uo pipefail
bin=${1:-build/bin}
tool=$(cd "$bin" 2>/dev/null && pwd)/veltrane-pdf
here=$(cd "$(dirname "$0")" && pwd)
for need in qpdf gs pdfinfo pdftotext python3; do
  if ! command -v "$need" >/dev/null; then echo "pdf_roundtrip: $need not installed; skipped"; exit 0; fi
done
if [ ! -x "$tool" ]; then echo "pdf_roundtrip: $tool not built"; exit 1; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_roundtrip.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/base" "$work/corpus" "$work/out"

# ---- base documents ----
ps_text() {  # ps_text FILE PAGES FONT SIZE
  cat >"$1" <<EOF
%!PS
/$3 findfont $4 scalefont setfont
1 1 $2 {
  /n exch def
  72 720 moveto (Page ) show n 10 string cvs show
  72 690 moveto (The quick brown fox jumps over the lazy dog.) show
  72 660 moveto (Numbers: 0123456789  Symbols: [x] {y} <z> 100%) show
  0.5 setgray 72 600 moveto 300 0 rlineto 0 -100 rlineto -300 0 rlineto closepath fill 0 setgray
  showpage
} for
EOF
}
ps_text "$work/src/a.ps" 1 Helvetica 12
ps_text "$work/src/b.ps" 3 Times-Roman 14
ps_text "$work/src/c.ps" 12 Courier 10
ps_text "$work/src/d.ps" 40 Helvetica-Bold 11
cat >"$work/src/e.ps" <<'EOF'
%!PS
/Times-Italic findfont 18 scalefont setfont
/pixels 256 string def
1 1 4 { /n exch def
  0 1 255 { dup n mul 255 mod cvi pixels 3 1 roll put } for
  72 700 moveto (Image page ) show n 4 string cvs show
  gsave 100 300 translate 200 200 scale 16 16 8 [16 0 0 16 0 0] { pixels } image grestore
  showpage } for
EOF
cat >"$work/src/f.ps" <<'EOF'
%!PS
<< /PageSize [842 595] >> setpagedevice
/Helvetica findfont 24 scalefont setfont
1 1 5 { /n exch def 60 500 moveto (Landscape ) show n 3 string cvs show
  newpath 400 300 100 0 360 arc stroke showpage } for
EOF
ps_text "$work/src/large.ps" 2000 Helvetica 12

gs_pdf() { gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite "$@" 2>/dev/null; }
gs_pdf -o "$work/base/gs-a.pdf" "$work/src/a.ps"
gs_pdf -dCompatibilityLevel=1.4 -o "$work/base/gs-b.pdf" "$work/src/b.ps"
gs_pdf -dCompressPages=false -o "$work/base/gs-c.pdf" "$work/src/c.ps"
gs_pdf -dCompatibilityLevel=1.7 -o "$work/base/gs-d.pdf" "$work/src/d.ps"
gs_pdf -o "$work/base/gs-e.pdf" "$work/src/e.ps"
gs_pdf -dCompatibilityLevel=1.5 -o "$work/base/gs-f.pdf" "$work/src/f.ps"
gs_pdf -o "$work/base/large.pdf" "$work/src/large.ps"

if command -v soffice >/dev/null; then
  printf 'Plain text document\n\nFirst paragraph with some words.\nSecond line: äöü €\n' >"$work/src/lo-text.txt"
  printf '<html><body><h1>Heading</h1><p>Paragraph <b>bold</b> and <i>italic</i>.</p><ul><li>one</li><li>two</li></ul><table border="1"><tr><td>a</td><td>b</td></tr></table></body></html>\n' >"$work/src/lo-html.html"
  printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 RTF document\\par Second paragraph.\\page Page two.\\par}\n' >"$work/src/lo-rtf.rtf"
  HOME=$work/lo-home timeout 180 soffice --headless --norestore "-env:UserInstallation=file://$work/lo-profile" \
    --convert-to pdf --outdir "$work/base" "$work/src/lo-text.txt" "$work/src/lo-html.html" "$work/src/lo-rtf.rtf" \
    >/dev/null 2>&1 || echo "pdf_roundtrip: LibreOffice conversion failed; continuing without it"
fi

# ---- variants ----
for base in "$work"/base/*.pdf; do
  name=$(basename "$base" .pdf)
  cp "$base" "$work/corpus/$name.pdf"
  qpdf --object-streams=generate "$base" "$work/corpus/$name-objstm.pdf" 2>/dev/null
  qpdf --linearize "$base" "$work/corpus/$name-lin.pdf" 2>/dev/null
  [ "$name" = large ] && continue
  qpdf --qdf "$base" "$work/corpus/$name-qdf.pdf" 2>/dev/null
  qpdf --compress-streams=n --decode-level=generalized "$base" "$work/corpus/$name-plain.pdf" 2>/dev/null
  qpdf --object-streams=generate --linearize "$base" "$work/corpus/$name-objstm-lin.pdf" 2>/dev/null
  qpdf --compress-streams=y --recompress-flate "$base" "$work/corpus/$name-recompressed.pdf" 2>/dev/null
  qpdf --object-streams=disable "$base" "$work/corpus/$name-classic.pdf" 2>/dev/null &&
    python3 "$here/pdf_corpus.py" incremental "$work/corpus/$name-classic.pdf" "$work/corpus/$name-incremental.pdf"
  python3 "$here/pdf_corpus.py" hybrid "$work/corpus/$name-objstm.pdf" "$work/corpus/$name-hybrid.pdf" 2>/dev/null
done

# ---- checks ----
clean_check() {  # qpdf --check without errors or warnings
  local out
  out=$(qpdf --check "$1" 2>&1) || return 1
  ! grep -qi "warning" <<<"$out"
}
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }

total=0; passed=0; failed=0; skipped=0
for pdf in "$work"/corpus/*.pdf; do
  name=$(basename "$pdf")
  if ! clean_check "$pdf" || ! qpdf --show-encryption "$pdf" 2>/dev/null | grep -q "File is not encrypted"; then
    skipped=$((skipped + 1))
    continue
  fi
  total=$((total + 1))
  want_pages=$(pages "$pdf")
  pdftotext -q "$pdf" "$work/out/want.txt"
  problem=""
  for mode in lazy load-all; do
    out="$work/out/${name%.pdf}-$mode.pdf"
    args=(rewrite "$pdf" "$out")
    [ $mode = load-all ] && args+=(--load-all)
    if ! "$tool" "${args[@]}" 2>"$work/out/err.txt"; then
      problem="$mode: veltrane-pdf failed: $(head -1 "$work/out/err.txt")"; break
    fi
    if ! clean_check "$out"; then problem="$mode: qpdf --check: $(qpdf --check "$out" 2>&1 | grep -iv '^checking\|^PDF Version\|^File is not\|^No syntax\|^errors that' | head -2 | tr '\n' ' ')"; break; fi
    got_pages=$(pages "$out")
    if [ "$got_pages" != "$want_pages" ]; then problem="$mode: $got_pages pages instead of $want_pages"; break; fi
    pdftotext -q "$out" "$work/out/got.txt"
    if ! cmp -s "$work/out/want.txt" "$work/out/got.txt"; then problem="$mode: extracted text differs"; break; fi
  done
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL $name: $problem"
  fi
done

echo "pdf_roundtrip: $total PDFs checked ($skipped skipped by qpdf --check or encrypted): $passed passed, $failed failed"
if [ "$total" -lt 50 ]; then echo "pdf_roundtrip: fewer than 50 usable PDFs were generated"; exit 1; fi
[ "$failed" -eq 0 ]
