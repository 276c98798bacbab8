#!/usr/bin/env bash
# pdf_stop_signal.sh BIN_DIR: `veltrane-pdf rewrite` stopped by SIGINT or SIGTERM while it writes a
# large file leaves no temporary beside its output and the old output as it was, and ends by that
# signal. The signal is sent once the temporary exists; should the run get past its rename first,
# the output must then be the whole new file. Either way nothing half-written remains.
set -uo pipefail
bin=${1:-build/bin}
tool=$(cd "$bin" 2>/dev/null && pwd)/veltrane-pdf
for need in python3 pdfinfo cmp; do
  if ! command -v "$need" >/dev/null; then echo "pdf_stop_signal: $need not installed; skipped"; exit 0; fi
done
[ -x "$tool" ] || { echo "pdf_stop_signal: $tool not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_stop_signal.XXXXXX")
trap 'rm -rf "$work"' EXIT
set -m  # a background job of a script has SIGINT ignored unless it runs under job control

# 60 pages, each with its own uncompressed 3 MB image: a rewrite copies about 180 MB.
python3 - "$work/big.pdf" "$work/old.pdf" <<'EOF'
import sys

def write_pdf(path, pages, side):
    objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>"}
    kids = []
    for p in range(pages):
        page, content, image = 3 + 3 * p, 4 + 3 * p, 5 + 3 * p
        kids.append(f"{page} 0 R")
        objects[page] = (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {content} 0 R "
                         f"/Resources << /XObject << /Im0 {image} 0 R >> >> >>").encode()
        draw = b"q 500 0 0 500 56 146 cm /Im0 Do Q"
        objects[content] = b"<< /Length %d >>\nstream\n" % len(draw) + draw + b"\nendstream"
        pixels = bytes((p * 7 + i) & 0xFF for i in range(256)) * (side * side * 3 // 256)
        objects[image] = (b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                          b"/BitsPerComponent 8 /Length %d >>\nstream\n" % (side, side, len(pixels))
                          + pixels + b"\nendstream")
    objects[2] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>".encode()
    out = bytearray(b"%PDF-1.4\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    size = max(objects) + 1
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
    with open(path, "wb") as f:
        f.write(out)

write_pdf(sys.argv[1], 60, 1024)
write_pdf(sys.argv[2], 1, 16)
EOF
[ -s "$work/big.pdf" ] || { echo "pdf_stop_signal: could not generate the input"; exit 1; }

entries() {  # entries FOLDER: how many files it holds, hidden ones included
  local names=("$1"/* "$1"/.[!.]*)
  local n=0 name
  for name in "${names[@]}"; do [ -e "$name" ] && n=$((n + 1)); done
  echo "$n"
}
fail=0 interrupted=0
for sig in INT TERM; do
  number=$(kill -l "$sig")
  out="$work/out-$sig"
  mkdir "$out"
  cp "$work/old.pdf" "$out/OUT.pdf"
  "$tool" rewrite "$work/big.pdf" "$out/OUT.pdf" 2>"$out.stderr" &
  pid=$!
  # The temporary appears when the save begins (after the load); the run may also end first.
  deadline=$((SECONDS + 300))
  while kill -0 "$pid" 2>/dev/null && [ "$(entries "$out")" -lt 2 ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL $sig: no temporary within 300 s"; fail=1; break; }
    sleep 0.01
  done
  kill -s "$sig" "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  status=$?
  left=$(cd "$out" && ls -A | grep -v '^OUT\.pdf$')
  if [ -n "$left" ]; then echo "FAIL $sig: left behind: $left"; fail=1; fi
  if cmp -s "$work/old.pdf" "$out/OUT.pdf"; then
    state=old
  elif [ "$(pdfinfo "$out/OUT.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')" = 60 ]; then
    state=new
  else
    state=damaged
  fi
  case "$status/$state" in
    $((128 + number))/old) interrupted=$((interrupted + 1)) ;;
    $((128 + number))/new | 0/new) ;;  # the rename came first: the signal found nothing to undo
    *) echo "FAIL $sig: exit status $status, output $state"; cat "$out.stderr"; fail=1 ;;
  esac
done
echo "pdf_stop_signal: $interrupted of 2 runs stopped while writing"
[ "$fail" -eq 0 ] && echo "pdf_stop_signal: ok"
exit "$fail"
