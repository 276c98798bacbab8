#!/usr/bin/env bash
# bench/word_convert.sh [BIN]: one document through the word processor, "KORA WRITER" and its
# converter (word-convert-bench), cold (own word processor per run) and warm (the running word
# processor reused), beside `soffice --headless --convert-to pdf`, on a 5-page and a 100-page .docx.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELTRANE_HOME=$work/home
mkdir -p "$VELTRANE_HOME" "$work/soffice"
"$bin/printerconfig" install >/dev/null
lo="soffice -env:UserInstallation=file://$work/profile --headless"

# A report with one chapter (three sections of body text) per page.
report() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">\n'
  printf '<office:styles><style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"><style:paragraph-properties fo:break-before="page"/></style:style></office:styles>\n'
  printf '<office:body><office:text>\n'
  for i in $(seq 1 "$1"); do
    printf '<text:h text:style-name="Heading_20_1" text:outline-level="1">Chapter %d</text:h>\n' "$i"
    for j in 1 2 3; do
      printf '<text:h text:outline-level="2">Section %d.%d</text:h>\n' "$i" "$j"
      printf '<text:p>The regional offices converted their paper forms to shared documents this quarter. Each team reported its progress in a short note, and this report collects those notes in one place so that the steering group can review them before the next meeting.</text:p>\n'
    done
  done
  printf '</office:text></office:body></office:document>\n'
}
# soffice gets the same seeded profile as ours (otherwise each start reruns its first-start checks).
printf 'x' >"$work/seed.txt"
"$bin/word-convert-bench" "$work/seed.txt" >/dev/null
mkdir -p "$work/profile/user"
cp "$VELTRANE_HOME"/state/office/profile-0/user/registrymodifications.xcu "$work/profile/user/"
report 5 >"$work/p5.fodt"
report 100 >"$work/p100.fodt"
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
