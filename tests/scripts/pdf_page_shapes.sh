#!/usr/bin/env bash
# pdf_page_shapes.sh BIN_DIR: every command that draws on or edits pages keeps every word of every
# kept page, on every page-tree shape of tests/fixtures/make_page_tree_shapes.py (resources on the
# page, the parent or the root, inherited /Rotate and /MediaBox, shared content streams, content
# arrays), judged by pdftotext page by page and qpdf --check. Then the same for numbering a
# 2000-page file whose resources sit on the root: the word count grows by the numbers only.
#
# To check another command, add one line to `commands` below: NAME|ARGUMENTS|WHERE
#   ARGUMENTS  veltrane-pdf's arguments; IN and OUT stand for the input and the output file;
#   WHERE      where page p of IN lands in OUT, as bash arithmetic in p (the page) and n (the
#              page count): one expression per copy, separated by ";", 0 for a page that is gone.
# A watermark, for instance: "watermark|watermark IN OUT --text DRAFT|p".
set -uo pipefail
tool=$(cd "${1:-build/bin}" 2>/dev/null && pwd)/veltrane-pdf
here=$(cd "$(dirname "$0")/.." && pwd)
for need in qpdf pdftotext pdfinfo python3 gs; do
  command -v "$need" >/dev/null || { echo "pdf_page_shapes: $need not installed; skipped"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_page_shapes: $tool not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_page_shapes.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/fixtures/make_page_tree_shapes.py" "$work/shapes" || { echo "FAIL fixture generator"; exit 1; }

commands=(
  "number|number IN OUT|p"
  "nup|nup IN OUT --n 2|(p + 1) / 2"
  "delete-pages|delete-pages IN OUT 2 1|p == 2 ? 0 : (p > 2 ? p - 1 : p)"
  "merge|merge OUT IN IN|p; n + p"
  "watermark|watermark IN OUT --text DRAFT --pages 1--1 --background|p"
  "live-watermark|watermark IN OUT --date printed-{yyyy} --pages 1--1|p"
  "image-watermark|watermark IN OUT --image PIC --pages 1--1 --opacity 128|p"
  "pdf-watermark|watermark IN OUT --pdf STAMP --background|p"
  "pdf-watermark-of-itself|watermark IN OUT --pdf IN --pdf-pages 1 --layout origin --size 60,80 --position RB|p"
  "shape-watermark|watermark IN OUT --shape circle --fill FF0000 --opacity 128 --background|p"
  "line-watermark|watermark IN OUT --shape line --rotation 30 --dash short --margins 36,36,36,36|p"
)
# PIC in the arguments: a picture with an alpha channel.
gs -q -dSAFER -sDEVICE=pngalpha -g60x30 -o "$work/pic.png" -c '1 0 0 setrgbcolor 0 0 30 30 rectfill showpage' ||
  { echo "FAIL picture"; exit 1; }

# STAMP in the arguments: a two-page PDF of words no shape has.
gs -q -dSAFER -sDEVICE=pdfwrite -o "$work/stamp.pdf" -c '/Helvetica findfont 30 scalefont setfont
  100 400 moveto (STAMPONE) show showpage 100 400 moveto (STAMPTWO) show showpage' ||
  { echo "FAIL stamp"; exit 1; }

fail=0
words() { pdftotext -q -f "$2" -l "$2" "$1" - | tr -s ' \t\f' '\n' | grep -v '^$' | sort -u; }
for shape in "$work"/shapes/*.pdf; do
  name=$(basename "$shape" .pdf)
  n=$(pdfinfo "$shape" | awk '/^Pages:/ {print $2}')
  for p in $(seq 1 "$n"); do words "$shape" "$p" >"$work/$name.$p.words"; done
  for entry in "${commands[@]}"; do
    IFS='|' read -r command arguments where <<<"$entry"
    out=$work/$name.$command.pdf
    read -r -a argv <<<"$arguments"
    argv=("${argv[@]/#IN/$shape}")
    argv=("${argv[@]/#OUT/$out}")
    argv=("${argv[@]/#PIC/$work/pic.png}")
    argv=("${argv[@]/#STAMP/$work/stamp.pdf}")
    "$tool" "${argv[@]}" >"$work/log" 2>&1 || { echo "FAIL $command $name: exit $?"; cat "$work/log"; fail=1; continue; }
    qpdf --check "$out" >"$work/log" 2>&1 || { echo "FAIL $command $name: qpdf --check"; tail -3 "$work/log"; fail=1; }
    for p in $(seq 1 "$n"); do
      IFS=';' read -r -a copies <<<"$where"
      for copy in "${copies[@]}"; do
        q=$((copy))
        [ "$q" -eq 0 ] && continue
        missing=$(words "$out" "$q" | comm -13 - "$work/$name.$p.words" | paste -sd' ')
        [ -z "$missing" ] || { echo "FAIL $command $name: page $p (now $q) lost: $missing"; fail=1; }
      done
    done
  done
done

# Numbering 2000 pages that take their fonts from the root adds one word per page.
python3 "$here/fixtures/make_page_tree_shapes.py" "$work" --large 2000 || { echo "FAIL fixture generator"; exit 1; }
before=$(pdftotext -q "$work/text2000.pdf" - | wc -w)
if "$tool" number "$work/text2000.pdf" "$work/numbered.pdf"; then
  after=$(pdftotext -q "$work/numbered.pdf" - | wc -w)
  [ "$after" -eq $((before + 2000)) ] || { echo "FAIL number 2000 pages: $before words became $after"; fail=1; }
else
  echo "FAIL number 2000 pages: exit $?"; fail=1
fi

[ $fail -eq 0 ] && echo "pdf_page_shapes: all checks passed"
exit $fail
