#!/usr/bin/env bash
# `veltrane-pdf postprocess` and the stored settings: it reads them without rewriting a byte of
# the registry files, writes a Title outside Latin-1 that poppler reads back, and a stored
# password that does not decode stops it with a message and without an output file.
# $1: the folder holding veltrane-pdf.
set -uo pipefail
bin=${1:-build/bin}
tool="$bin/veltrane-pdf"
for need in qpdf pdfinfo sha256sum; do
  command -v "$need" >/dev/null || { echo "pdf_postprocess_settings: $need not installed, skipped"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_postprocess_settings: $tool not built, skipped"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export VELTRANE_HOME="$work/home"
mkdir -p "$VELTRANE_HOME/registry"

cat > "$work/raw.pdf" <<'PDF'
%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >> endobj
4 0 obj << /Length 44 >> stream
BT /F1 18 Tf 20 100 Td (Annual figures) Tj ET
endstream endobj
5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj
trailer << /Root 1 0 R /Size 6 >>
%%EOF
PDF
qpdf "$work/raw.pdf" "$work/in.pdf" 2>/dev/null
[ -s "$work/in.pdf" ] || { echo "pdf_postprocess_settings: could not build the fixture"; exit 1; }

# Settings as an earlier run of the program left them (another program location among them).
write_registry() {
  cat > "$VELTRANE_HOME/registry/HKEY_CURRENT_USER.reg" <<REG
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\tarnwick-works\\Quillet\\Setting]
"Applocation"="/opt/elsewhere/veltrane"
"hBookmarkEanbled"=dword:00000000

[HKEY_CURRENT_USER\\Software\\tarnwick3d\\Quillet\\Properties]
"Title"="Годовой отчёт"
"Subject"=""
"Author"=""
"Keywords"=""
$1
REG
}
hashes() { (cd "$VELTRANE_HOME/registry" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

write_registry ""
before=$(hashes)
"$tool" postprocess "$work/in.pdf" "$work/out.pdf" 2>"$work/err" || fail "postprocess: $(cat "$work/err")"
[ "$(hashes)" = "$before" ] || fail "the registry files changed: $(diff <(echo "$before") <(hashes))"
title=$(pdfinfo "$work/out.pdf" 2>/dev/null | sed -n 's/^Title: *//p')
[ "$title" = "Годовой отчёт" ] || fail "Title reads '$title'"
qpdf --check "$work/out.pdf" >/dev/null 2>&1 || fail "qpdf --check on the processed file"

for value in '"OpenPassword"="typed in by hand"' '"OpenPassword"="'"$(printf '#%.0s' {1..64})"'"'; do
  write_registry '
[HKEY_CURRENT_USER\Software\tarnwick3d\Quillet\Security]
"Security"=dword:00000001
"OpenDocument"=dword:00000001
'"$value"'
"Permission"=dword:00000000
"PermissionPassword"=""
"PrintAllow"=dword:00000002
"ChangesAllow"=dword:00000000
"CopyContent"=dword:00000001'
  before=$(hashes)
  rm -f "$work/out.pdf"
  if "$tool" postprocess "$work/in.pdf" "$work/out.pdf" 2>"$work/err"; then
    fail "an undecodable password ($value) was accepted"
  fi
  grep -q "password cannot be decoded" "$work/err" || fail "no message for $value: $(cat "$work/err")"
  [ ! -e "$work/out.pdf" ] || fail "an output file appeared for $value"
  [ -z "$(find "$work" -maxdepth 1 -name '.out.pdf*')" ] || fail "a temporary file was left"
  [ "$(hashes)" = "$before" ] || fail "the registry files changed on failure"
done

if [ "$failures" -gt 0 ]; then echo "pdf_postprocess_settings: $failures failure(s)"; exit 1; fi
echo "pdf_postprocess_settings: all checks passed"
