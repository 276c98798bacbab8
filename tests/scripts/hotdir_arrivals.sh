#!/usr/bin/env bash
# hotdir_arrivals.sh BIN: `veltrane --hotdir` in the background with subfolders and source deletion,
# fed the way people and programs fill a shared folder: documents with unique marker texts copied
# in, written in chunks over 5 s, moved in from a temporary name, dropped into a subfolder made
# after the start, and an empty file filled 3 s later; beside them files it must leave alone (an
# owner file "~$x.docx", "x.pdf", a FIFO named "y.docx") and a corrupt .docx that must fail.
# Checked with independent tools: exactly one PDF per document, its own marker in it (pdftotext),
# qpdf --check clean, one "Converted" record per document and a failed one for the corrupt file,
# only converted sources deleted, the service still running afterwards, and SIGTERM writing the
# stop record with exit code 0. Then the same with the folders polled, fewer documents and two
# conversions side by side (--jobs 2). HOTDIR_DOCUMENTS / HOTDIR_POLL_DOCUMENTS change the counts.
set -uo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${VELTRANE_CORPUS_DIR:-$root/../shared/corpus/documents}

for program in veltrane printerconfig; do
  [ -x "$bin/$program" ] || { echo "hot-folder run skipped: $bin/$program is not built"; exit 0; }
done
for tool in qpdf pdftotext soffice gs python3; do
  command -v "$tool" >/dev/null || { echo "hot-folder run skipped: $tool is not installed"; exit 0; }
done

work=$(mktemp -d)
service=
cleanup() {
  [ -n "$service" ] && kill -TERM "$service" 2>/dev/null && wait "$service" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export VELTRANE_HOME=$work/home
mkdir -p "$VELTRANE_HOME"
"$bin/printerconfig" install >/dev/null || { echo "printerconfig install failed"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A few real .docx from the corpus, by name; their marker is a word of their own text.
corpus_docx=(jgm+pandoc/headers.docx apache+tika/testWORD_various.docx apache+poi/heading123.docx)

# make_document TYPE FILE MARKER: a small document of the type (txt, rtf, docx) that shows MARKER.
make_document() {
  local type=$1; shift
  case "$type" in
    txt) printf 'Hot folder test document\n%s\nThe end.\n' "$2" >"$1" ;;
    rtf) printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Hot folder test %s\\par}\n' "$2" >"$1" ;;
    docx) python3 - "$1" "$2" <<'EOF'
import sys, zipfile
path, marker = sys.argv[1], sys.argv[2]
w = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr('word/document.xml', f'<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="{w}"><w:body><w:p><w:r><w:t>Hot folder test {marker}</w:t></w:r></w:p></w:body></w:document>')
EOF
    ;;
  esac
}

# wait_for COUNT FOLDER SECONDS: until FOLDER holds COUNT PDFs (false when the time runs out).
wait_for() {
  local deadline=$((SECONDS + $3))
  while [ "$(find "$2" -maxdepth 1 -name '*.pdf' | wc -l)" -lt "$1" ]; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.5
  done
}

# run_case NAME DOCUMENTS OPTIONS...: one service from start to SIGTERM, checked as above.
run_case() {
  local name=$1 documents=$2; shift 2
  local in=$work/$name/in out=$work/$name/out log=$work/$name/log
  local expected=$work/$name/expected  # output name <TAB> marker <TAB> source path
  mkdir -p "$in" "$out" "$log" "$work/$name/tmp"
  : >"$expected"
  local started=$SECONDS
  "$bin/veltrane" --hotdir --in "$in" --out "$out" --log "$log" --subfolders --delete-source "$@" \
    2>"$work/$name/stderr" &
  service=$!
  local deadline=$((SECONDS + 120))
  until grep -q 'watching' "$work/$name/stderr"; do
    kill -0 "$service" 2>/dev/null || { fail "$name: the service ended at the start: $(cat "$work/$name/stderr")"; service=; return; }
    [ "$SECONDS" -ge "$deadline" ] && { fail "$name: the service did not start"; return; }
    sleep 0.2
  done

  # The documents' ways in, in turn: cp, chunks over 5 s, mv from a temporary name, a new subfolder.
  local types=(txt rtf docx) i marker file stem writers=()
  mkdir -p "$in/later/deeper"  # made after the start
  for ((i = 1; i <= documents - 1 - ${#corpus_docx[@]}; i++)); do
    marker="Marker${name}N${i}Q"
    case $((i % 4)) in
      0) stem=copied$i; file=$work/$name/tmp/$stem.${types[i % 3]}; make_document "${types[i % 3]}" "$file" "$marker"
         cp "$file" "$in/" ;;
      1) stem=chunked$i; file=$in/$stem.txt
         # Closed after every chunk; the marker comes with the last, so a file taken early lacks it.
         ( for part in 1 2 3 4 5 6 7; do printf 'chunk %s of a document written slowly\n' "$part" >>"$file"; sleep 0.75; done
           printf '%s\n' "$marker" >>"$file" ) &
         writers+=($!) ;;
      2) stem=moved$i; file=$in/$stem.${types[i % 3]}; make_document "${types[i % 3]}" "$in/$stem.partial" "$marker"
         mv "$in/$stem.partial" "$file" ;;
      3) stem=sub$i; file=$in/later/deeper/$stem.${types[i % 3]}; make_document "${types[i % 3]}" "$work/$name/tmp/x.${types[i % 3]}" "$marker"
         cp "$work/$name/tmp/x.${types[i % 3]}" "$file" ;;
    esac
    [ "${file%/*}" = "$work/$name/tmp" ] && file=$in/${file##*/}
    printf '%s.pdf\t%s\t%s\n' "$stem" "$marker" "$file" >>"$expected"
  done
  # An empty file, filled 3 s later.
  marker="Marker${name}LateQ"
  : >"$in/late.txt"
  ( sleep 3; printf 'Filled later\n%s\n' "$marker" >"$in/late.txt" ) &
  writers+=($!)
  printf 'late.pdf\t%s\t%s\n' "$marker" "$in/late.txt" >>"$expected"
  # Real documents: their marker is a word of their own text.
  for file in "${corpus_docx[@]}"; do
    [ -f "$corpus/$file" ] || { fail "missing from the corpus: $file"; continue; }
    stem=corpus-$(basename "$file" .docx)
    cp "$corpus/$file" "$in/$stem.docx"
    marker=$(python3 -c 'import re, sys, zipfile
text = " ".join(re.findall(r"<w:t(?: [^>]*)?>([^<]*)</w:t>", zipfile.ZipFile(sys.argv[1]).read("word/document.xml").decode()))
print(next(w for w in re.findall(r"[A-Za-z]{6,}", text)))' "$corpus/$file")
    printf '%s.pdf\t%s\t%s\n' "$stem" "$marker" "$in/$stem.docx" >>"$expected"
  done
  # What must be left alone, and what must fail.
  printf 'owner file' >"$in/~\$x.docx"
  printf '%%PDF-1.4 not ours' >"$in/x.pdf"
  mkfifo "$in/y.docx"
  head -c 3000 /dev/urandom >"$in/corrupt.docx"
  wait "${writers[@]}"

  local count
  count=$(wc -l <"$expected")
  wait_for "$count" "$out" 900 || fail "$name: $(find "$out" -name '*.pdf' | wc -l) of $count PDFs after 15 minutes"
  # Until the corrupt file's record is there; then a late second conversion would show.
  deadline=$((SECONDS + 120))
  until grep -q 'Failed: corrupt.docx' "$log"/*.log 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.5; done
  sleep 4
  local took=$((SECONDS - started))

  kill -0 "$service" 2>/dev/null || fail "$name: the service ended by itself"
  local pdfs
  pdfs=$(find "$out" -type f | wc -l)
  [ "$pdfs" -eq "$count" ] || fail "$name: $pdfs files in the output folder for $count documents: $(ls "$out" | tr '\n' ' ')"
  local output source
  while IFS=$'\t' read -r output marker source; do
    if [ ! -f "$out/$output" ]; then
      fail "$name: no $output"
      continue
    fi
    qpdf --check "$out/$output" >/dev/null 2>&1 || fail "$name: qpdf --check rejects $output"
    [ -n "$marker" ] && ! pdftotext "$out/$output" - 2>/dev/null | grep -q "$marker" &&
      fail "$name: $output does not show its marker $marker"
    [ -e "$source" ] && fail "$name: the converted source $source was not deleted"
    local records
    records=$(cat "$log"/*.log | grep -c "Converted: ${source##*/}"$'\r')
    [ "$records" = 1 ] || fail "$name: $records Converted records for ${source##*/}"
  done <"$expected"
  local converted
  converted=$(cat "$log"/*.log | grep -c 'Converted: ')
  [ "$converted" -eq "$count" ] || fail "$name: $converted Converted records for $count documents"
  grep -q 'Failed: corrupt.docx' "$log"/*.log || fail "$name: no Failed record for corrupt.docx"
  for kept in "~\$x.docx" x.pdf y.docx corrupt.docx; do
    [ -e "$in/$kept" ] || fail "$name: $kept was deleted"
  done

  kill -TERM "$service"
  wait "$service"
  local rc=$?
  service=
  [ "$rc" -eq 0 ] || fail "$name: exit code $rc after SIGTERM"
  cat "$log"/*.log | tail -n 1 | grep -q 'Service stopped' || fail "$name: no stop record at the end of the log"
  [ "$(cat "$log"/*.log | grep -c 'Service started')" = 1 ] || fail "$name: not one start record"
  echo "$name: $count documents through the hot folder in ${took} s (with $* )"
}

run_case watched "${HOTDIR_DOCUMENTS:-50}"
run_case polled "${HOTDIR_POLL_DOCUMENTS:-14}" --poll --jobs 2

if [ "$failures" -ne 0 ]; then
  echo "hotdir_arrivals: $failures failures"
  exit 1
fi
echo "hotdir_arrivals: all checks passed"
