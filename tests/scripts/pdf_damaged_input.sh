#!/usr/bin/env bash
# pdf_damaged_input.sh BIN_DIR: what the reader cannot take in full is never written as a
# silently different file, judged by qpdf and pdftotext: text before the header, an object stream
# claiming more objects than it holds, a table listing free entries past the last object, an
# object nested too deep, and documents whose encryption cannot be read (AES-256, a user password
# not given), which every command that changes pages refuses without writing anything.
set -uo pipefail
tool=$(cd "${1:-build/bin}" 2>/dev/null && pwd)/veltrane-pdf
here=$(cd "$(dirname "$0")/.." && pwd)
for need in qpdf pdftotext pdfinfo python3 perl; do
  command -v "$need" >/dev/null || { echo "pdf_damaged_input: $need not installed; skipped"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_damaged_input: $tool not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_damaged_input.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home  # postprocess reads the settings of this user
mkdir -p "$HOME"
python3 "$here/fixtures/make_page_tree_shapes.py" "$work" >/dev/null || { echo "FAIL fixture generator"; exit 1; }
src=$work/mixed.pdf
fail=0
same_text() {  # same_text A B: every page of A has the words of the same page of B
  local n p
  n=$(pdfinfo "$1" | awk '/^Pages:/ {print $2}')
  [ "$n" = "$(pdfinfo "$2" 2>/dev/null | awk '/^Pages:/ {print $2}')" ] || { echo "page count differs"; return 1; }
  for p in $(seq 1 "$n"); do
    [ "$(pdftotext -q -f "$p" -l "$p" "$1" - | wc -w)" -gt 0 ] || { echo "page $p has no words"; return 1; }
    cmp -s <(pdftotext -q -f "$p" -l "$p" "$1" -) <(pdftotext -q -f "$p" -l "$p" "$2" -) || { echo "page $p differs"; return 1; }
  done
}
rewrites_whole() {  # rewrites_whole NAME FILE [--load-all]
  local out=$work/$1.out.pdf
  "$tool" rewrite "$2" "$out" ${3:-} >"$work/log" 2>&1 || { echo "FAIL $1: rewrite exit $?"; cat "$work/log"; fail=1; return; }
  qpdf --check "$out" >"$work/log" 2>&1 || { echo "FAIL $1: qpdf --check"; tail -3 "$work/log"; fail=1; }
  same_text "$src" "$out" || { echo "FAIL $1: text lost"; fail=1; }
}

# 14 bytes of text before the header: offsets count from the header.
{ printf 'X-Spool: 1234\n'; cat "$src"; } >"$work/prefixed.pdf"
rewrites_whole "text before the header" "$work/prefixed.pdf"
rewrites_whole "text before the header, every object parsed" "$work/prefixed.pdf" --load-all
if "$tool" merge "$work/merged.pdf" "$work/own.pdf" "$work/prefixed.pdf" >"$work/log" 2>&1; then
  qpdf --check "$work/merged.pdf" >/dev/null 2>&1 || { echo "FAIL merge with text before the header: qpdf --check"; fail=1; }
  [ "$(pdftotext -q "$work/merged.pdf" - | wc -w)" -eq $(($(pdftotext -q "$work/own.pdf" - | wc -w) + $(pdftotext -q "$src" - | wc -w))) ] ||
    { echo "FAIL merge with text before the header: words lost"; fail=1; }
else
  echo "FAIL merge with text before the header: exit $?"; cat "$work/log"; fail=1
fi

# An object stream whose /N claims more objects than its header lists.
qpdf --object-streams=generate "$src" "$work/objstm.pdf"
perl -0pi -e 's{(/Type\s*/ObjStm[^>]*?/N |/N )(\d+)(?=[^>]*/ObjStm|[^>]*>>\s*stream)}{$1 . ("9" x length $2)}ge' "$work/objstm.pdf"
qpdf --show-npages "$work/objstm.pdf" >/dev/null 2>&1 || true
grep -aq '/N 9' "$work/objstm.pdf" || { echo "FAIL object stream fixture: no /N patched"; fail=1; }
rewrites_whole "object stream claiming too many objects" "$work/objstm.pdf" --load-all

# Free entries listed past the last object: the written /Size and table agree.
python3 - "$src" "$work/size.pdf" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
xref = data.rindex(b"\nxref\n") + 1
head, table = data[:xref], data[xref:]
count = int(table.split(b"\n")[1].split()[1])
entries = table.split(b"\n")[2:2 + count]
extra = [b"0000000000 00000 f "] * 2
out = head + b"xref\n0 %d\n" % (count + 2) + b"\n".join(entries + extra) + b"\n"
out += b"trailer\n<< /Size %d /Root %s >>\nstartxref\n%d\n%%%%EOF\n" % (
    count + 2, data[data.rindex(b"/Root ") + 6:].split(b">>")[0].strip(), xref)
open(sys.argv[2], "wb").write(out)
PY
rewrites_whole "free entries past the last object" "$work/size.pdf"

# Nested deeper than the parser follows: copied whole, but never written shortened.
python3 - "$src" "$work/deep.pdf" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
xref = data.rindex(b"\nxref\n") + 1
lines = data[xref:].split(b"\n")
count = int(lines[1].split()[1])
root = data[data.rindex(b"/Root ") + 6:].split(b">>")[0].strip()
body = data[:xref] + b"%d 0 obj\n" % count + b"[" * 300 + b"]" * 300 + b"\nendobj\n"
table = b"xref\n0 %d\n" % (count + 1) + b"\n".join(lines[2:2 + count]) + b"\n%010d 00000 n \n" % xref
body_xref = len(body)
out = body + table + b"trailer\n<< /Size %d /Root %s >>\nstartxref\n%d\n%%%%EOF\n" % (count + 1, root, body_xref)
open(sys.argv[2], "wb").write(out)
PY
rewrites_whole "deep object copied" "$work/deep.pdf"
rm -f "$work/deep.out.pdf"
if "$tool" rewrite "$work/deep.pdf" "$work/deep.out.pdf" --load-all 2>"$work/log"; then
  echo "FAIL deep object parsed: rewrite --load-all succeeded"; fail=1
fi
grep -q 'nested deeper' "$work/log" || { echo "FAIL deep object parsed: no reason given"; cat "$work/log"; fail=1; }
[ -e "$work/deep.out.pdf" ] && { echo "FAIL deep object parsed: output written"; fail=1; }

# Encryption this engine cannot read: every command that changes pages refuses, writes nothing.
qpdf --encrypt us3r 0wner 256 -- "$src" "$work/aes256.pdf"
qpdf --allow-weak-crypto --encrypt us3r 0wner 128 --use-aes=n -- "$src" "$work/password.pdf"
for locked in aes256 password; do
  for command in "number IN OUT" "nup IN OUT --n 2" "delete-pages IN OUT 2 1" "postprocess IN OUT"; do
    read -r -a argv <<<"$command"
    argv=("${argv[@]/#IN/$work/$locked.pdf}")
    argv=("${argv[@]/#OUT/$work/refused.pdf}")
    if "$tool" "${argv[@]}" >"$work/log" 2>&1; then
      echo "FAIL ${argv[0]} $locked: exit 0"; fail=1
    fi
    grep -q 'encrypted' "$work/log" || { echo "FAIL ${argv[0]} $locked: no reason given:"; cat "$work/log"; fail=1; }
    [ -e "$work/refused.pdf" ] && { echo "FAIL ${argv[0]} $locked: output written"; rm -f "$work/refused.pdf"; fail=1; }
  done
done

[ $fail -eq 0 ] && echo "pdf_damaged_input: all checks passed"
exit $fail
