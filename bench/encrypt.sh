#!/usr/bin/env bash
# bench/encrypt.sh [BIN_DIR]: times `veltrane-pdf encrypt` (RC4 128-bit, user and owner password)
# against `qpdf --encrypt ... 128 --use-aes=n` and `mutool clean -E rc4-128` on the generated
# 2000-page PDF of bench/pdf_rewrite.sh (hyperfine, side by side), with peak memory and CPU time
# from /usr/bin/time. Prints markdown tables for bench/README.md.
set -euo pipefail
source "$(dirname "$0")/text_pages.sh"
pdf_bench_start "${1:-build/bin}" gs qpdf mutool hyperfine /usr/bin/time

# The same pages as the rewrite benchmark: text and a filled box on each.
text_pages_pdf 2000
in=$work/p2000.pdf

ours=("$tool" encrypt "$in" "$work/a.pdf" --owner o --user u --strength 128 --allow print)
theirs_qpdf=(qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n -- "$in" "$work/b.pdf")
theirs_mutool=(mutool clean -E rc4-128 -O o -U u "$in" "$work/c.pdf")

echo "### 2000 pages ($(($(stat -c %s "$in") / 1024)) KiB input)"
echo
hyperfine -N --warmup 2 --runs "${BENCH_RUNS:-10}" --export-markdown "$work/t.md" \
  -n "veltrane-pdf encrypt" "${ours[*]}" \
  -n "qpdf --encrypt 128 --use-aes=n" "${theirs_qpdf[*]}" \
  -n "mutool clean -E rc4-128" "${theirs_mutool[*]}" >/dev/null
cat "$work/t.md"
echo
echo "| Command | User + system CPU (s) | Peak memory (MiB) |"
echo "|:---|---:|---:|"
measure() {  # measure NAME COMMAND...
  local name=$1; shift
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>&1
  awk -v n="$name" '{ printf "| %s | %.2f | %.1f |\n", n, $1 + $2, $3 / 1024 }' "$work/time"
}
measure "veltrane-pdf encrypt" "${ours[@]}"
measure "qpdf --encrypt" "${theirs_qpdf[@]}"
measure "mutool clean -E rc4-128" "${theirs_mutool[@]}"
# The output must be a sound encrypted file.
qpdf --check --password=u "$work/a.pdf" >/dev/null
