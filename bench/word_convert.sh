#!/usr/bin/env bash
# bench/word_convert.sh [BIN]: one document through the word processor, "KORA WRITER" and its
# converter (word-convert-bench), cold (own word processor per run) and warm (the running word
# processor reused), beside `soffice --headless --convert-to pdf`, on a 5-page and a 100-page .docx.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/report_document.sh"
office_bench_start "${1:-$root/build/bin}"

# soffice gets the same seeded profile as ours (otherwise each start reruns its first-start checks).
printf 'x' >"$work/seed.txt"
"$bin/word-convert-bench" "$work/seed.txt" >/dev/null
mkdir -p "$work/profile/user"
cp "$VELTRANE_HOME"/state/office/profile-0/user/registrymodifications.xcu "$work/profile/user/"
report_fodt 5 >"$work/p5.fodt"
report_fodt 100 >"$work/p100.fodt"
$lo --convert-to docx --outdir "$work" "$work/p5.fodt" "$work/p100.fodt" >/dev/null 2>&1
for doc in p5 p100; do
  $lo --convert-to pdf --outdir "$work/soffice" "$work/$doc.docx" >/dev/null 2>&1
  echo "$doc.docx: $(pdfinfo "$work/soffice/$doc.pdf" | awk '/^Pages:/ {print $2}') pages"
done

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/cold.json" \
  -n "soffice 5" "$lo --convert-to pdf --outdir $work/soffice $work/p5.docx" \
  -n "cold 5" "$bin/word-convert-bench $work/p5.docx" \
  -n "soffice 100" "$lo --convert-to pdf --outdir $work/soffice $work/p100.docx" \
  -n "cold 100" "$bin/word-convert-bench $work/p100.docx" >/dev/null
"$bin/word-convert-bench" --warm "${RUNS:-5}" "$work/p5.docx" "$work/p100.docx" >"$work/warm.txt"

python3 - "$work/cold.json" "$work/warm.txt" <<'PY'
import json, sys
cold = {r["command"]: min(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
warm = dict(line.split() for line in open(sys.argv[2]))
print("| document | soffice --convert-to pdf | TWordObject + printer + converter, cold | warm | cold / soffice | warm / soffice |")
print("|---|---|---|---|---|---|")
for pages in ("5", "100"):
    s, c, w = cold["soffice " + pages], cold["cold " + pages], int(warm["p%s.docx" % pages]) / 1000
    print(f"| {pages} pages | {s:.2f} s | {c:.2f} s | {w:.2f} s | {c/s:.2f} | {w/s:.2f} |")
PY
