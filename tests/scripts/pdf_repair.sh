#!/usr/bin/env bash
# pdf_repair.sh BIN_DIR: damaged files (a missing, garbled or misplaced cross-reference table, a
# missing trailer, bytes cut out, a truncated tail; made by tests/fixtures/make_damaged_pdfs.py
# from generated PDFs, classic and with object streams) that qpdf reads with warnings.
# `veltrane-pdf rewrite` must write at least as many of them as `mutool clean`, and each file it
# writes must pass `qpdf --check` (with no more than the warnings about broken content that
# mutool's output of the same file gets) with the page count and the words poppler reads from the
# damaged file; `veltrane-pdf check` exits 2 on each and 0 on the sources; merging one works.
set -uo pipefail
tool=$(cd "${1:-build/bin}" 2>/dev/null && pwd)/veltrane-pdf
here=$(cd "$(dirname "$0")/.." && pwd)
for need in qpdf mutool pdftotext pdfinfo python3; do
  command -v "$need" >/dev/null || { echo "pdf_repair: $need not installed; skipped"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_repair: $tool not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_repair.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
python3 "$here/fixtures/make_page_tree_shapes.py" "$work/src" >/dev/null || { echo "FAIL fixture generator"; exit 1; }
sources=("$work/src/mixed.pdf" "$work/src/shared.pdf" "$work/src/array.pdf")
qpdf --object-streams=generate "$work/src/mixed.pdf" "$work/src/mixed-objstm.pdf" && sources+=("$work/src/mixed-objstm.pdf")
if command -v gs >/dev/null; then
  printf '%%!PS\n/Helvetica findfont 12 scalefont setfont 1 1 30 { /n exch def 72 720 moveto (Page ) show n 10 string cvs show 72 690 moveto (The quick brown fox jumps over the lazy dog.) show showpage } for\n' >"$work/gs.ps"
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$work/src/ghostscript.pdf" "$work/gs.ps" && sources+=("$work/src/ghostscript.pdf")
fi
for src in "${sources[@]}"; do
  "$tool" check "$src" >"$work/log" 2>&1 || { echo "FAIL check $(basename "$src"): exit $? on a sound file"; cat "$work/log"; fail=1; }
  python3 "$here/fixtures/make_damaged_pdfs.py" "$src" "$work/damaged" >/dev/null || { echo "FAIL damage generator"; exit 1; }
done

words() { pdftotext -q "$1" - 2>/dev/null | tr -s ' \n\f' '\n\n\n' | grep -v '^$'; }
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
total=0; ours=0; theirs=0
for damaged in "$work"/damaged/*.pdf; do
  name=$(basename "$damaged" .pdf)
  qpdf --check "$damaged" >/dev/null 2>&1
  [ $? -eq 2 ] && continue  # qpdf cannot read it either: not one of these files
  total=$((total + 1))
  peer=2
  if mutool clean "$damaged" "$work/mutool.pdf" >/dev/null 2>&1; then
    theirs=$((theirs + 1))
    qpdf --check "$work/mutool.pdf" >/dev/null 2>&1
    peer=$?
  fi
  "$tool" check "$damaged" >"$work/log" 2>&1
  checked=$?
  out=$work/$name.out.pdf
  "$tool" rewrite "$damaged" "$out" >"$work/log" 2>&1
  status=$?
  if [ $status -ne 0 ] && [ $status -ne 3 ]; then
    echo "note: rewrite $name: exit $status: $(head -1 "$work/log")"
    [ $checked -eq 1 ] || { echo "FAIL check $name: exit $checked on a file rewrite cannot read"; fail=1; }
    continue
  fi
  [ $checked -eq 2 ] || { echo "FAIL check $name: exit $checked, expected 2 (repaired)"; fail=1; }
  ours=$((ours + 1))
  grep -q "repaired" "$work/log" || { echo "FAIL rewrite $name: no warning that the file was repaired"; fail=1; }
  qpdf --check "$out" >"$work/log" 2>&1
  status=$?
  if [ $status -eq 2 ] || { [ $status -eq 3 ] && [ $peer -eq 0 ]; }; then
    echo "FAIL $name: qpdf --check of the output: exit $status (of mutool's output: $peer)"; tail -3 "$work/log"; fail=1
  fi
  [ "$(pages "$out")" = "$(pages "$damaged")" ] || { echo "FAIL $name: $(pages "$out") pages, poppler reads $(pages "$damaged")"; fail=1; }
  cmp -s <(words "$out") <(words "$damaged") || { echo "FAIL $name: words differ from what poppler reads"; fail=1; }
done
echo "pdf_repair: $total damaged files qpdf reads; veltrane-pdf rewrite wrote $ours, mutool clean $theirs"
[ "$ours" -ge "$theirs" ] || { echo "FAIL fewer files written than mutool clean"; fail=1; }
[ "$total" -ge 20 ] || { echo "FAIL only $total damaged files were made"; fail=1; }

# A damaged source merges like any other.
if "$tool" merge "$work/merged.pdf" "$work/src/shared.pdf" "$work/damaged/mixed-no-table.pdf" >"$work/log" 2>&1; then
  qpdf --check "$work/merged.pdf" >/dev/null 2>&1 || { echo "FAIL merge of a damaged file: qpdf --check"; fail=1; }
  [ "$(pages "$work/merged.pdf")" -eq $(($(pages "$work/src/shared.pdf") + $(pages "$work/src/mixed.pdf"))) ] ||
    { echo "FAIL merge of a damaged file: pages lost"; fail=1; }
else
  echo "FAIL merge of a damaged file: exit $?"; cat "$work/log"; fail=1
fi
[ $fail -eq 0 ] && echo "pdf_repair: all checks passed"
exit $fail
