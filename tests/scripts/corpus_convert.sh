#!/usr/bin/env bash
# corpus_convert.sh BIN: converts documents of the public document corpus with `veltrane IN OUT`.
# Every document LibreOffice opens must give exit code 8 and a PDF that qpdf accepts; encrypted
# and corrupt ones, and plain text or empty files under a word-processor name, must give 5 or 9
# and leave nothing at the output path; documents with an extension the program does not take
# must give 5.
# By default a fixed handful (one of each format, one with headings, two that must fail: well
# under a minute); with VELTRANE_CORPUS=1 the whole corpus (a few minutes on a quiet machine).
set -uo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${VELTRANE_CORPUS_DIR:-$root/../shared/corpus/documents}

# The default run: names as MANIFEST.tsv lists them.
subset=(
  jgm+pandoc/headers.docx                             # .docx with six heading levels
  apache+tika/testWORD_various.doc                    # .doc: footnotes, columns
  vicrodh+LIbreWriterCalcAssets/Normal.dot            # .dot
  apache+tika/testRTFWordPadCzechCharacters.rtf       # .rtf
  chardet+chardet/github_bug_9.txt                    # .txt in an 8-bit code page
  apache+poi/MSWriteOld.wri                           # .wri
  nolze+msoffcrypto-tool/ecma376standard_password.docx  # encrypted: fails
  apache+tika/testGRAPHVIZd.dot                       # plain text named .dot: fails
)
in_subset() {
  local name
  for name in "${subset[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}
whole=0
[ "${VELTRANE_CORPUS:-}" = 1 ] && whole=1

if [ ! -f "$corpus/MANIFEST.tsv" ]; then
  echo "corpus run skipped: no corpus at $corpus"; exit 0
fi
for program in veltrane printerconfig; do
  [ -x "$bin/$program" ] || { echo "corpus run skipped: $bin/$program is not built"; exit 0; }
done
for tool in qpdf soffice gs; do
  command -v "$tool" >/dev/null || { echo "corpus run skipped: $tool is not installed"; exit 0; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELTRANE_HOME=$work/home
mkdir -p "$VELTRANE_HOME/registry" "$work/out"
# Bookmarks from headings on, so that every document also goes through the heading walk.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\tarnwick-works\\Quillet\\Setting]\r\n"hBookmarkEanbled"=dword:00000001\r\n"hBookmarkLevel"=dword:00000003\r\n' \
  >"$VELTRANE_HOME/registry/HKEY_CURRENT_USER.reg"
"$bin/printerconfig" install >/dev/null || { echo "printerconfig install failed"; exit 1; }

failures=0; count=0; listed=0
while IFS=$'\t' read -r file _ _ _ _ _ magic category _ conversion _ bookmarks _; do
  [ "$file" = file ] && continue
  if in_subset "$file"; then listed=$((listed + 1)); elif [ "$whole" != 1 ]; then continue; fi
  in=$corpus/$file
  [ -f "$in" ] || { echo "missing from the corpus: $file"; failures=$((failures + 1)); continue; }
  count=$((count + 1))
  out=$work/out/$count.pdf
  ext=$(printf '%s' "${file##*.}" | tr '[:lower:]' '[:upper:]')
  start=$(date +%s%N)
  timeout 600 "$bin/veltrane" "$in" "$out" >"$work/stdout" 2>"$work/stderr"
  rc=$?
  ms=$((($(date +%s%N) - start) / 1000000)); took=$((ms / 1000)).$((ms % 1000 / 100))
  case " DOC DOCX DOT RTF TXT WRI " in
    *" $ext "*)
      if [ "$ext" != TXT ] && { [ "$magic" = empty ] || [[ "$magic" == *" text" ]]; }; then
        want=5  # not the document its name promises, whatever LibreOffice would make of it
      elif [ "${conversion%%:*}" = ok ]; then want=8; else want="5 9"; fi ;;
    *) want=5 ;;
  esac
  verdict=ok
  if [[ " $want " != *" $rc "* ]]; then
    verdict="exit $rc, expected $want"
  elif [ "$rc" = 8 ]; then
    qpdf --check "$out" >"$work/qpdf" 2>&1 || verdict="qpdf --check: $(tail -1 "$work/qpdf")"
  elif [ -e "$out" ]; then
    verdict="exit $rc left a file at the output path"
  fi
  if [ "$verdict" = ok ]; then
    # Bookmarks made from the headings, beside the count the corpus lists (all levels; plain
    # documents get none): for the eye, not judged.
    marks=-
    [ "$rc" = 8 ] && command -v mutool >/dev/null && marks=$(mutool show "$out" outline 2>/dev/null | wc -l)
    printf '  ok   %5ss  %s  %4s/%-4s %s\n' "$took" "$rc" "$marks" "${bookmarks:--}" "$file"
  else
    printf 'FAIL   %5ss  %s (%s): %s\n' "$took" "$file" "$category" "$verdict"
    sed 's/^/         /' "$work/stderr" | head -5
    failures=$((failures + 1))
  fi
  rm -f "$out"
done <"$corpus/MANIFEST.tsv"

if [ "$listed" -ne "${#subset[@]}" ]; then
  echo "FAIL   the corpus lists $listed of the ${#subset[@]} documents of the default run"
  failures=$((failures + 1))
fi
scope="the default handful (VELTRANE_CORPUS=1 runs all)"
[ "$whole" = 1 ] && scope="the whole corpus"
echo "corpus, $scope: $count documents, $failures failed"
[ "$failures" -eq 0 ]
