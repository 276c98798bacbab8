#!/usr/bin/env bash
# Compact output and page labels judged by independent tools: `--compact` output passes
# `qpdf --check`, keeps every page and word, and is no larger than qpdf's own object-stream
# output; encrypted compact output opens with its password; `veltrane-pdf labels` writes labels
# that qpdf reads back and `info` prints.
# $1: the folder holding veltrane-pdf.
set -uo pipefail
bin=${1:-build/bin}
tool="$bin/veltrane-pdf"
here=$(cd "$(dirname "$0")" && pwd)
for need in qpdf pdftotext pdfinfo python3; do
  command -v "$need" >/dev/null || { echo "pdf_compact_labels: $need not installed, skipped"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_compact_labels: $tool not built, skipped"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$here/../fixtures/make_page_tree_shapes.py" "$work" >/dev/null
python3 "$here/../fixtures/make_page_tree_shapes.py" "$work" --large 60 >/dev/null
pages() { pdfinfo "$@" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

# --- compact output ------------------------------------------------------------------------------
for name in own mixed rotated shared array text60; do
  in="$work/$name.pdf" out="$work/$name-compact.pdf"
  "$tool" rewrite "$in" "$out" --compact || { fail "rewrite --compact $name"; continue; }
  qpdf --check "$out" >/dev/null 2>&1 || fail "qpdf --check of compact $name"
  xref=$(qpdf --show-xref "$out" 2>/dev/null)
  grep -q ': compressed' <<<"$xref" || fail "no object in an object stream: $name"
  [ "$(pages "$in")" = "$(pages "$out")" ] || fail "page count of compact $name"
  cmp -s <(pdftotext "$in" - 2>/dev/null) <(pdftotext "$out" - 2>/dev/null) || fail "words of compact $name"
  qpdf --object-streams=generate "$in" "$work/$name-qpdf.pdf"
  ours=$(stat -c %s "$out") theirs=$(stat -c %s "$work/$name-qpdf.pdf")
  [ "$ours" -le "$theirs" ] || fail "compact $name is $ours bytes, qpdf's $theirs"
done
# Another command, and an encrypted compact file.
"$tool" number "$work/text60.pdf" "$work/numbered.pdf" --compact >/dev/null 2>&1 &&
  qpdf --check "$work/numbered.pdf" >/dev/null 2>&1 || fail "number --compact"
for cipher in rc4-128 aes-128 aes-256; do
  out="$work/enc-$cipher.pdf"
  "$tool" encrypt "$work/text60.pdf" "$out" --cipher "$cipher" --user u --owner o --compact || { fail "encrypt --compact $cipher"; continue; }
  qpdf --check --password=u "$out" >/dev/null 2>&1 || fail "qpdf --check of compact $cipher"
  cmp -s <(pdftotext "$work/text60.pdf" - 2>/dev/null) <(pdftotext -upw u "$out" - 2>/dev/null) || fail "words of compact $cipher"
done
# A compact merge: object streams, every page and word, no larger than qpdf's packing of the
# same merge (labels of a compact merge: below).
"$tool" merge "$work/merge-plain.pdf" "$work/text60.pdf" "$work/own.pdf" || fail "merge"
"$tool" merge "$work/merge-compact.pdf" "$work/text60.pdf" "$work/own.pdf" --compact || fail "merge --compact"
qpdf --check "$work/merge-compact.pdf" >/dev/null 2>&1 || fail "qpdf --check of the compact merge"
xref=$(qpdf --show-xref "$work/merge-compact.pdf" 2>/dev/null)
grep -q ': compressed' <<<"$xref" || fail "compact merge has no object stream"
[ "$(pages "$work/merge-compact.pdf")" = 64 ] || fail "page count of the compact merge"
cmp -s <(pdftotext "$work/merge-plain.pdf" - 2>/dev/null) <(pdftotext "$work/merge-compact.pdf" - 2>/dev/null) ||
  fail "words of the compact merge"
qpdf --object-streams=generate "$work/merge-plain.pdf" "$work/merge-qpdf.pdf"
ours=$(stat -c %s "$work/merge-compact.pdf") theirs=$(stat -c %s "$work/merge-qpdf.pdf")
[ "$ours" -le "$theirs" ] || fail "compact merge is $ours bytes, qpdf's $theirs"
# The default save stays a classic table.
"$tool" rewrite "$work/own.pdf" "$work/classic.pdf" && grep -aq '^xref' "$work/classic.pdf" || fail "default save lost its table"

# --- page labels -------------------------------------------------------------------------------
labels() { qpdf --json --json-key=pagelabels "$1" | python3 -c '
import json, sys
for entry in json.load(sys.stdin)["pagelabels"]:
    print(entry["index"], json.dumps(entry["label"], sort_keys=True))'; }
in="$work/text60.pdf"
"$tool" labels "$in" "$work/labelled.pdf" --from 1 --style roman --from 5 --from 21 --style LETTERS --prefix App- --start 3 ||
  fail "labels"
qpdf --check "$work/labelled.pdf" >/dev/null 2>&1 || fail "qpdf --check of labelled"
expected='0 {"/S": "/r", "/St": 1}
4 {"/S": "/D", "/St": 1}
20 {"/P": "u:App-", "/S": "/A", "/St": 3}'
[ "$(labels "$work/labelled.pdf")" = "$expected" ] || { fail "labels as qpdf reads them"; labels "$work/labelled.pdf"; }
cmp -s <(pdftotext "$in" - 2>/dev/null) <(pdftotext "$work/labelled.pdf" - 2>/dev/null) || fail "words after labels"
info=$("$tool" info "$work/labelled.pdf")
for line in 'page labels: i to iv (pages 1-4)' 'page labels: 1 to 16 (pages 5-20)' 'page labels: App-C to App-PP (pages 21-60)'; do
  grep -qxF "$line" <<<"$info" || fail "info lacks '$line'"
done
# A merge keeps each part's labels; a part without labels counts its own pages from 1.
page_labels() { qpdf --json --json-key=pages "$1" | python3 -c '
import json, sys
print(" ".join(json.dumps(p["label"], sort_keys=True) for p in json.load(sys.stdin)["pages"]))'; }
"$tool" labels "$work/own.pdf" "$work/roman.pdf" --from 1 --style roman --from 3 || fail "labels of own"
"$tool" merge "$work/merged.pdf" "$work/roman.pdf" "$work/mixed.pdf" || fail "merge of labelled and unlabelled"
qpdf --check "$work/merged.pdf" >/dev/null 2>&1 || fail "qpdf --check of the labelled merge"
expected='{"/S": "/r", "/St": 1} {"/S": "/r", "/St": 2} {"/S": "/D", "/St": 1} {"/S": "/D", "/St": 2} '
expected+='{"/S": "/D", "/St": 1} {"/S": "/D", "/St": 2} {"/S": "/D", "/St": 3} {"/S": "/D", "/St": 4} {"/S": "/D", "/St": 5}'
[ "$(page_labels "$work/merged.pdf")" = "$expected" ] || { fail "labels of the merge"; page_labels "$work/merged.pdf"; }
"$tool" merge "$work/merged-compact.pdf" "$work/roman.pdf" "$work/mixed.pdf" --compact &&
  [ "$(page_labels "$work/merged-compact.pdf")" = "$expected" ] || fail "labels of the compact merge"
"$tool" merge "$work/plain.pdf" "$work/own.pdf" "$work/mixed.pdf" && [ -z "$(labels "$work/plain.pdf")" ] ||
  fail "a merge of unlabelled files got labels"
"$tool" labels "$work/labelled.pdf" "$work/cleared.pdf" --clear && [ -z "$(labels "$work/cleared.pdf")" ] || fail "labels --clear"
"$tool" labels "$in" "$work/bad.pdf" --from 2 2>/dev/null && fail "a first range past page 1 was accepted"
"$tool" labels "$in" "$work/bad.pdf" --from 1 --style greek 2>/dev/null && fail "an unknown style was accepted"
"$tool" labels "$in" "$work/bad.pdf" --from 1 --from 99 2>/dev/null && fail "a range past the last page was accepted"
[ -e "$work/bad.pdf" ] && fail "output left behind after a refused labels command"

if [ "$failures" -gt 0 ]; then echo "pdf_compact_labels: $failures failure(s)"; exit 1; fi
echo "pdf_compact_labels: all checks passed"
