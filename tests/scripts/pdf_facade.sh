#!/usr/bin/env bash
# Document information, open action, viewer preferences and bookmarks written by veltrane-pdf,
# read back by tools we did not write (qpdf, poppler). $1 = the folder with veltrane-pdf.
set -uo pipefail
bin=${1:-build/bin}
tool=$bin/veltrane-pdf
for need in qpdf jq pdfinfo pdftohtml gs; do
  command -v "$need" >/dev/null || { echo "pdf_facade: $need not installed, skipped"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_facade: $tool not built, skipped"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL $1"; echo "  expected: $2"; echo "  actual:   $3"; fail=1
  fi
}

# A three-page input with no bookmarks of its own.
gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -o "$work/in.pdf" \
  -c "<</PageSize [595 842]>> setpagedevice showpage showpage showpage" || { echo "FAIL gs input"; exit 1; }

title='Übersicht – 2024'            # fits Windows-1252: stored in PDFDocEncoding
author='Σύνοψη Ανδρέας'            # does not: stored as UTF-16
"$tool" set-info "$work/in.pdf" "$work/a.pdf" "Title=$title" "Author=$author" Subject=Quarter \
  "Keywords=sales, 2024" Creator=Writer Producer=Press Department=Sales || fail=1
"$tool" viewer "$work/a.pdf" "$work/b.pdf" --page 2 --zoom 150 --mode 1 --hide-toolbar \
  --center-window || fail=1
printf '1\tIntro\t0\n2\tScope\t1\n2\tTerms\t1\n1\tBody ü\t2\n2\tDeep\t2\n1\tLate\t9\n' > "$work/h.tsv"
"$tool" bookmarks "$work/b.pdf" "$work/c.pdf" "$work/h.tsv" || fail=1
out=$work/c.pdf

qpdf --check "$out" >/dev/null 2>&1 || { echo "FAIL qpdf --check"; qpdf --check "$out"; fail=1; }

# Catalog and information entries as qpdf reads them.
json=$(qpdf --json=2 --json-key=qpdf "$out")
obj() { jq -c --arg k "obj:$1" '.qpdf[1][$k].value' <<<"$json"; }
root=$(jq -r '.qpdf[1].trailer.value["/Root"]' <<<"$json")
info=$(jq -r '.qpdf[1].trailer.value["/Info"]' <<<"$json")
catalog=$(obj "$root")
page2=$(jq -r '.["/Pages"]' <<<"$catalog" | { read -r p; obj "$p"; } | jq -r '.["/Kids"][1]')
check "open action" "{\"/D\":[\"$page2\",\"/XYZ\",0,842,1.5],\"/S\":\"/GoTo\",\"/Type\":\"/Action\"}" \
  "$(jq -cS '.["/OpenAction"]' <<<"$catalog")"
check "page mode" '"/UseOutlines"' "$(jq -c '.["/PageMode"]' <<<"$catalog")"
check "viewer preferences" \
  '{"/CenterWindow":true,"/FitWindow":false,"/HideMenubar":false,"/HideToolbar":true,"/HideWindowUI":false}' \
  "$(jq -cS '.["/ViewerPreferences"]' <<<"$catalog")"
infodict=$(obj "$info")
check "info keys" '["/Author","/CreationDate","/Creator","/Department","/Keywords","/ModDate","/Producer","/Subject","/Title"]' \
  "$(jq -c 'keys' <<<"$infodict")"
check "custom entry" '"u:Sales"' "$(jq -c '.["/Department"]' <<<"$infodict")"

# pdfinfo decodes both text forms.
pinfo=$(pdfinfo "$out")
field() { sed -n "s/^$1: *//p" <<<"$pinfo"; }
check "pdfinfo title" "$title" "$(field Title)"
check "pdfinfo author" "$author" "$(field Author)"
check "pdfinfo subject" "Quarter" "$(field Subject)"
check "pdfinfo keywords" "sales, 2024" "$(field Keywords)"
check "pdfinfo creator" "Writer" "$(field Creator)"
check "pdfinfo producer" "Press" "$(field Producer)"

# Saving stamps ModDate in local time with the zone's real offset, east and west of UTC.
for tz in Asia/Kolkata America/New_York UTC; do
  TZ=$tz "$tool" set-info "$out" "$work/tz.pdf" Subject=zone >/dev/null || fail=1
  mod=$(qpdf --json=2 --json-key=qpdf "$work/tz.pdf" |
        jq -r '.qpdf[1] as $o | $o[("obj:" + $o.trailer.value["/Info"])].value["/ModDate"]')
  z=$(TZ=$tz date +%z)
  want=$([ "$z" = "+0000" ] && echo "Z" || echo "${z:0:3}'${z:3:2}'")
  check "ModDate offset in $tz" "$want" "$(sed -E "s/^u:D:[0-9]{14}//" <<<"$mod")"
done

# Poppler's view of the bookmarks: nesting and 1-based target pages.
ours=$("$tool" outline "$out" | tr '\t' '|' | tr '\n' ';')
check "outline listing" "1|Intro|1;2|Scope|2;2|Terms|2;1|Body ü|3;2|Deep|3;1|Late|3;" "$ours"
xml=$(pdftohtml -xml -i -stdout "$out" | sed -n '/^<outline>/,$p' | grep -v '^</pdf2xml>' | tr -d '\n')
check "poppler outline" '<outline><item page="1">Intro</item><outline><item page="2">Scope</item><item page="2">Terms</item></outline><item page="3">Body ü</item><outline><item page="3">Deep</item></outline><item page="3">Late</item></outline>' "$xml"

# Bad input changes nothing and says why.
for args in "--zoom 1601" "--zoom -3" "--mode 3" "--page 0" "--bogus"; do
  rm -f "$work/bad.pdf"
  "$tool" viewer "$out" "$work/bad.pdf" $args 2>/dev/null
  rc=$?
  check "viewer $args exit" 2 "$rc"
  [ -e "$work/bad.pdf" ] && { echo "FAIL viewer $args wrote a file"; fail=1; }
done
"$tool" set-info "$out" "$work/bad.pdf" Version=1.7 2>/dev/null
check "set-info Version=1.7 exit" 1 "$?"
[ -e "$work/bad.pdf" ] && { echo "FAIL set-info wrote a file after a refusal"; fail=1; }

exit $fail
