#!/usr/bin/env bash
# bench/compact_aes.sh [BIN_DIR]: on the generated 2000-page file of
# tests/fixtures/make_page_tree_shapes.py --large 2000, times side by side (hyperfine)
#   `veltrane-pdf encrypt --cipher aes-256` against `qpdf --encrypt u o 256`, and
#   `veltrane-pdf rewrite --compact` against `qpdf --object-streams=generate`,
# and compares the output sizes. Prints markdown tables for bench/README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/text_pages.sh"
pdf_bench_start "${1:-build/bin}" qpdf hyperfine python3

python3 "$here/../tests/fixtures/make_page_tree_shapes.py" "$work" --large 2000
in=$work/text2000.pdf

run() {  # title name1 command1 name2 command2
  echo "### $1 ($(($(stat -c %s "$in") / 1024)) KiB input)"
  echo
  hyperfine -N --warmup 2 --runs "${BENCH_RUNS:-10}" --export-markdown "$work/t.md" -n "$2" "$3" -n "$4" "$5" >/dev/null
  cat "$work/t.md"
  echo
}

run "AES-256 encryption" \
  "veltrane-pdf encrypt --cipher aes-256" "$tool encrypt $in $work/a.pdf --cipher aes-256 --owner o --user u" \
  "qpdf --encrypt u o 256" "qpdf --encrypt u o 256 -- $in $work/b.pdf"
qpdf --check --password=u "$work/a.pdf" >/dev/null

run "Compact save" \
  "veltrane-pdf rewrite --compact" "$tool rewrite $in $work/c.pdf --compact" \
  "qpdf --object-streams=generate" "qpdf --object-streams=generate $in $work/d.pdf"
qpdf --check "$work/c.pdf" >/dev/null
echo "| Output | Bytes |"
echo "|:---|---:|"
echo "| input | $(stat -c %s "$in") |"
echo "| veltrane-pdf rewrite --compact | $(stat -c %s "$work/c.pdf") |"
echo "| qpdf --object-streams=generate | $(stat -c %s "$work/d.pdf") |"
