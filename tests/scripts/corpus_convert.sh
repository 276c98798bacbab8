#!/usr/bin/env bash
# corpus_convert.sh BIN: converts the public document corpus with `veltrane IN OUT`.
# Every document LibreOffice opens must give exit code 8 and a PDF that qpdf accepts; encrypted
# and corrupt ones must give 5 or 9 and leave nothing at the output path; documents with an
# extension the program does not take must give 5.
# Slow (two to three minutes on a quiet machine): runs when VELTRANE_CORPUS=1, otherwise says so
# and passes.
set -uo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${VELTRANE_CORPUS_DIR:-$root/../shared/corpus/documents}

if [ "${VELTRANE_CORPUS:-}" != 1 ]; then
  echo "corpus run skipped (set VELTRANE_CORPUS=1 to run it)"; exit 0
fi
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

failures=0; count=0
while IFS=$'\t' read -r file _ _ _ _ _ _ category _ conversion _ bookmarks _; do
  [ "$file" = file ] && continue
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
    *" $ext "*) if [ "${conversion%%:*}" = ok ]; then want=8; else want="5 9"; fi ;;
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

echo "corpus: $count documents, $failures failed"
[ "$failures" -eq 0 ]
