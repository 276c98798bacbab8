#!/usr/bin/env bash
# bench/batch_convert.sh [BIN]: `veltrane --batch` beside soffice on the same corpus documents, in
# one hyperfine run: soffice called once per file, and once with all files; and --jobs 2. Then the hot folder's
# time from a dropped document to its PDF. N (default 10) documents of at most 5 pages that the
# word processor opens, from ../shared/corpus/documents. Output settings are the defaults.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/report_document.sh"
office_bench_start "${1:-$root/build/bin}"
corpus=$(cd "$root/../shared/corpus/documents" && pwd)
n=${N:-10}
awk -F'\t' 'NR > 1 && $10 == "ok" && $11 != "" && $11 + 0 <= 5 {print $1}' "$corpus/MANIFEST.tsv" | head -n "$n" |
  while read -r f; do echo "$corpus/$f"; done >"$work/list.txt"
mkdir -p "$work/out" "$work/soffice-one" "$work/soffice-all"
# Both sides start from a profile that is already set up.
"$bin/veltrane" --batch "$work/out" --list "$work/list.txt" 2>/dev/null || true
"$bin/veltrane" --batch "$work/out" --list "$work/list.txt" --jobs 2 2>/dev/null || true  # a second profile
cp -r "$VELTRANE_HOME"/state/office/profile-0 "$work/profile"
echo "$(wc -l <"$work/list.txt") documents"

per_file="while read -r f; do $lo --convert-to pdf --outdir $work/soffice-one \"\$f\" >/dev/null 2>&1; done <$work/list.txt"
all_at_once="xargs -d '\\n' $lo --convert-to pdf --outdir $work/soffice-all <$work/list.txt >/dev/null 2>&1"
hyperfine --runs "${RUNS:-2}" --export-markdown "$work/table.md" \
  -n "veltrane --batch" "$bin/veltrane --batch $work/out --list $work/list.txt 2>/dev/null" \
  -n "veltrane --batch --jobs 2" "$bin/veltrane --batch $work/out --list $work/list.txt --jobs 2 2>/dev/null" \
  -n "soffice --convert-to pdf, once per file" "$per_file" \
  -n "soffice --convert-to pdf, all files in one call" "$all_at_once"
cat "$work/table.md"

# Hot folder: one small document dropped into a running service, until its PDF is there.
mkdir -p "$work/hin" "$work/hout" "$work/hlog"
"$bin/veltrane" --hotdir --in "$work/hin" --out "$work/hout" --log "$work/hlog" 2>/dev/null &
service=$!
sleep 3
for i in 1 2 3; do
  cp "$(head -n 1 "$work/list.txt")" "$work/hin/drop$i.docx.part"
  start=$(date +%s.%N)
  mv "$work/hin/drop$i.docx.part" "$work/hin/drop$i.docx"
  until [ -s "$work/hout/drop$i.pdf" ]; do sleep 0.02; done
  echo "hot folder, drop $i: $(echo "$(date +%s.%N) - $start" | bc) s from arrival to PDF (quiet period 2 s)"
done
# All N documents dropped at once (copied under a temporary name, then renamed in).
start=$(date +%s.%N)
i=0
while read -r f; do
  i=$((i + 1))
  cp "$f" "$work/hin/many$i.docx.part" && mv "$work/hin/many$i.docx.part" "$work/hin/many$i.${f##*.}"
done <"$work/list.txt"
until [ "$(ls "$work/hout" | grep -c '^many')" -eq "$i" ]; do sleep 0.05; done
echo "hot folder, $i documents dropped at once: $(echo "$(date +%s.%N) - $start" | bc) s until the last PDF"
kill -TERM "$service"
wait "$service"
