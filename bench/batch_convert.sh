#!/usr/bin/env bash
# bench/batch_convert.sh [--all] [BIN]: `veltrane --batch` beside soffice on the same corpus
# documents, in one run: soffice called once per file, and once with all files (from a copy of our
# profile, and from its own); and --jobs 2. Then the hot folder: the time from a dropped document to its PDF, and HOT_N documents
# dropped at once against a batch run over the same documents (alternating, RUNS each). The
# side-by-side commands take turns round by round; medians and the ratio of each round are printed
# with the load average before and after.
#   --all                   every corpus document the word processor opens, of any length, beside
#                           soffice given all of them in one call (no per-file soffice, no hot
#                           folder unless PER_FILE / HOT_N ask for them)
#   N (default 10)          documents of MIN_PAGES (default 1) to MAX_PAGES pages (default 5) that
#                           the word processor opens, from ../shared/corpus/documents
#                           (MIN_PAGES=10 MAX_PAGES=9999: those that take it over a second)
#   RUNS (default 3)        runs of each command
#   PER_FILE=0              leaves out soffice once per file (slow on many documents)
#   HOT_N (default N)       documents dropped at once into the hot folder (the listed ones repeated
#                           when there are fewer); HOT_N=0 leaves it out
#   SIDE_BY_SIDE=0          leaves out the comparison with soffice (the hot folder only)
# Output settings are the defaults.
set -euo pipefail
shopt -s nullglob
if [ "${1:-}" = --all ]; then
  shift
  N=${N:-999} MAX_PAGES=9999 PER_FILE=${PER_FILE:-0} HOT_N=${HOT_N:-0}
fi
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/report_document.sh"
office_bench_start "${1:-$root/build/bin}"
corpus=$(cd "$root/../shared/corpus/documents" && pwd)
n=${N:-10}
runs=${RUNS:-3}
# listed N: corpus documents of the six types this program takes that LibreOffice opens.
listed() {
  awk -F'\t' -v min="${MIN_PAGES:-1}" -v max="${MAX_PAGES:-5}" 'NR > 1 && $10 == "ok" && $5 > 0 && $11 != "" &&
    $11 + 0 >= min + 0 && $11 + 0 <= max + 0 &&
    tolower($1) ~ /\.(doc|docx|dot|rtf|txt|wri)$/ {print $1}' "$corpus/MANIFEST.tsv" | head -n "$1" |
    while read -r f; do echo "$corpus/$f"; done
}
listed "$n" >"$work/list.txt"
mkdir -p "$work/out" "$work/soffice-one" "$work/soffice-all"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Both sides start from a profile that is already set up: soffice once from a copy of ours (the same
# settings, so the same work per document), once from the profile it made itself on a first call
# (as a server that runs soffice has it).
"$bin/veltrane" --batch "$work/out" --list "$work/list.txt" 2>/dev/null || true
"$bin/veltrane" --batch "$work/out" --list "$work/list.txt" --jobs 2 2>/dev/null || true  # a second profile
cp -r "$VELTRANE_HOME"/state/office/profile-0 "$work/profile"
lo_own="soffice -env:UserInstallation=file://$work/own-profile --headless"
mkdir -p "$work/soffice-own"
$lo_own --convert-to pdf --outdir "$work/soffice-own" "$(head -n 1 "$work/list.txt")" >/dev/null 2>&1 || true
echo "$(wc -l <"$work/list.txt") documents"

if [ "${SIDE_BY_SIDE:-1}" != 0 ]; then
# The commands take turns, one run of each per round: on a shared machine the load changes from
# minute to minute, and a slow minute then falls on every command alike, not on one command's runs.
names=("veltrane --batch" "veltrane --batch --jobs 2" "soffice --convert-to pdf, all files in one call"
  "soffice --convert-to pdf, all files in one call, its own profile")
commands=("$bin/veltrane --batch $work/out --list $work/list.txt"
  "$bin/veltrane --batch $work/out --list $work/list.txt --jobs 2"
  "xargs -d '\\n' $lo --convert-to pdf --outdir $work/soffice-all <$work/list.txt"
  "xargs -d '\\n' $lo_own --convert-to pdf --outdir $work/soffice-own <$work/list.txt")
if [ "${PER_FILE:-1}" != 0 ]; then
  names+=("soffice --convert-to pdf, once per file")
  commands+=("while read -r f; do $lo --convert-to pdf --outdir $work/soffice-one \"\$f\"; done <$work/list.txt")
fi
for r in $(seq "$runs"); do
  for i in "${!commands[@]}"; do
    start=$(date +%s.%N)
    bash -c "${commands[$i]}" >/dev/null 2>&1 || true
    echo "$r $i $(echo "$(date +%s.%N) - $start" | bc)" >>"$work/rounds.txt"
  done
done
printf '%s\n' "${names[@]}" >"$work/names.txt"
python3 - "$work/rounds.txt" "$work/names.txt" <<'EOF'
import statistics, sys
names = open(sys.argv[2]).read().splitlines()
t = {}
for line in open(sys.argv[1]):
    r, i, s = line.split()
    t.setdefault(names[int(i)], {})[int(r)] = float(s)
for name, runs in t.items():
    v = sorted(runs.values())
    print(f"median {statistics.median(v):8.2f} s  (min {v[0]:.2f}, max {v[-1]:.2f})  {name}")
def ratio(a, b):
    rounds = ", ".join(f"{t[a][r] / t[b][r]:.2f}" for r in sorted(t[a]))
    return f"{statistics.median(t[a].values()) / statistics.median(t[b].values()):.2f} (round by round: {rounds})"
print("batch time / soffice all files in one call:", ratio("veltrane --batch", "soffice --convert-to pdf, all files in one call"))
print("batch time / soffice all files in one call, its own profile:",
      ratio("veltrane --batch", "soffice --convert-to pdf, all files in one call, its own profile"))
if "soffice --convert-to pdf, once per file" in t:
    print("batch throughput / soffice once per file:", ratio("soffice --convert-to pdf, once per file", "veltrane --batch"))
print("--jobs 2 throughput / --jobs 1:", ratio("veltrane --batch", "veltrane --batch --jobs 2"))
EOF
fi

# Hot folder: HOT_N documents dropped at once into a running service (copied under a temporary
# name, then renamed in), against a batch run over the same documents, in turn (only one Veltrane
# runs at a time). The first round also drops single documents, one after the other.
hot_n=${HOT_N:-$n}
if [ "$hot_n" = 0 ]; then
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
# A pause that starts no process (a read from a pipe nobody writes): the waits below must not
# take the processor from the service they measure.
mkfifo "$work/nap"
exec 9<>"$work/nap"
nap() { read -r -t "$1" -u 9 || true; }
# HOT_N documents, the listed ones over again when there are fewer (under other names).
listed 999 | awk -v n="$hot_n" '{a[NR] = $0} END {for (i = 0; i < n && NR > 0; i++) print a[i % NR + 1]}' >"$work/hot.txt"
count=$(wc -l <"$work/hot.txt")
mkdir -p "$work/hin" "$work/hout" "$work/hlog" "$work/bout"
for r in $(seq "$runs"); do
  start=$(date +%s.%N)
  "$bin/veltrane" --batch "$work/bout" --list "$work/hot.txt" 2>/dev/null || true
  echo "$(date +%s.%N) - $start" | bc >>"$work/batch.times"

  "$bin/veltrane" --hotdir --in "$work/hin" --out "$work/hout" --log "$work/hlog" 2>"$work/hot.err" &
  service=$!
  until grep -q watching "$work/hot.err"; do nap 0.1; done
  if [ "$r" = 1 ]; then
    for i in 1 2 3; do
      cp "$(head -n 1 "$work/list.txt")" "$work/hin/drop$i.docx.part"
      start=$(date +%s.%N)
      mv "$work/hin/drop$i.docx.part" "$work/hin/drop$i.docx"
      until [ -s "$work/hout/drop$i.pdf" ]; do nap 0.02; done
      echo "hot folder, drop $i: $(echo "$(date +%s.%N) - $start" | bc) s from arrival to PDF (quiet period 2 s; drop 1 right after the start)"
    done
  fi
  i=0
  while read -r f; do
    i=$((i + 1))
    cp "$f" "$work/hin/r$r-$i.docx.part"
  done <"$work/hot.txt"
  start=$(date +%s.%N)
  i=0
  while read -r f; do
    i=$((i + 1))
    mv "$work/hin/r$r-$i.docx.part" "$work/hin/r$r-$i.${f##*.}"
  done <"$work/hot.txt"
  # Until there are as many PDFs as the batch run made; looked at without starting processes,
  # which would take the processor from the service on a busy machine.
  made=("$work/bout"/*.pdf)
  until done=("$work/hout"/r$r-*.pdf) && [ "${#done[@]}" -ge "${#made[@]}" ]; do nap 0.1; done
  echo "$(date +%s.%N) - $start" | bc >>"$work/hot.times"
  kill -TERM "$service"
  wait "$service"
done
python3 - "$work/batch.times" "$work/hot.times" "$count" <<'EOF'
import statistics, sys
b = statistics.median(float(x) for x in open(sys.argv[1]))
h = statistics.median(float(x) for x in open(sys.argv[2]))
print(f"{sys.argv[3]} documents: batch run median {b:.2f} s (with starting and quitting LibreOffice), "
      f"hot folder dropped at once median {h:.2f} s until the last PDF; hot folder throughput / batch: {b / h:.2f}")
EOF
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
