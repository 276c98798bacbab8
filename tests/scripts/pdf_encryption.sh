#!/usr/bin/env bash
# Encryption judged by independent tools: what `veltrane-pdf encrypt` writes with each cipher
# (RC4 40/128, AES-128, AES-256) opens in qpdf and poppler with the user and the owner password
# and grants exactly the rights asked for; files that qpdf encrypted with each cipher open in our
# engine and come out decrypted and sound.
# $1: the folder holding veltrane-pdf.
set -uo pipefail
bin=${1:-build/bin}
tool="$bin/veltrane-pdf"
for need in qpdf pdftotext pdfinfo; do
  command -v "$need" >/dev/null || { echo "pdf_encryption: $need not installed, skipped"; exit 0; }
done
[ -x "$tool" ] || { echo "pdf_encryption: $tool not built, skipped"; exit 0; }
"$tool" encrypt --help >/dev/null 2>&1 || { echo "pdf_encryption: no encrypt command yet, skipped"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A two-page document with text on both pages and a title in its information dictionary, so
# that content streams and strings are both enciphered.
make_plain() {
  cat > "$work/raw.pdf" <<'PDF'
%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R /Resources << /Font << /F1 7 0 R >> >> >> endobj
4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >> >> endobj
5 0 obj << /Length 52 >> stream
BT /F1 18 Tf 20 100 Td (Quarterly figures one) Tj ET
endstream endobj
6 0 obj << /Length 52 >> stream
BT /F1 18 Tf 20 100 Td (Quarterly figures two) Tj ET
endstream endobj
7 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj
8 0 obj << /Title (Secret plans) /Author (Finance) >> endobj
trailer << /Root 1 0 R /Info 8 0 R /Size 9 >>
%%EOF
PDF
  qpdf --object-streams=disable "$work/raw.pdf" "$work/plain.pdf" 2>/dev/null
  [ -s "$work/plain.pdf" ] || { echo "pdf_encryption: could not build the fixture"; exit 1; }
}
make_plain
pdftotext "$work/plain.pdf" "$work/plain.txt"

# Permission lines of `qpdf --show-encryption`, which name every right.
rights() { qpdf --show-encryption --password="$2" "$1" 2>/dev/null | grep -E ': (allowed|not allowed)$' | sort; }

# --- our encryption, read by qpdf and poppler --------------------------------------------------
check_ours() {  # cipher allow-list expected-rights-file
  local strength=$1 allow=$2 expected=$3 out="$work/ours-$1-$2.pdf"
  if ! "$tool" encrypt "$work/plain.pdf" "$out" --owner 'Own3r pw' --user 'us3r' --cipher "$strength" ${allow:+--allow "$allow"}; then
    fail "encrypt $strength $allow"; return
  fi
  qpdf --check --password=us3r "$out" >/dev/null 2>&1 || fail "qpdf --check of $out"
  for pw in 'us3r' 'Own3r pw'; do
    if qpdf --password="$pw" --decrypt "$out" "$work/dec.pdf" 2>/dev/null; then
      pdftotext "$work/dec.pdf" "$work/dec.txt"
      cmp -s "$work/plain.txt" "$work/dec.txt" || fail "text after qpdf decrypt with '$pw' ($strength)"
      pdfinfo "$work/dec.pdf" | grep -q '^Title: *Secret plans$' || fail "title after decrypt ($strength)"
    else
      fail "qpdf --decrypt with '$pw' ($strength)"
    fi
  done
  qpdf --decrypt "$out" "$work/none.pdf" 2>/dev/null && fail "opened without a password ($strength)"
  diff <(rights "$out" us3r) "$expected" >/dev/null || { fail "rights $strength $allow"; diff <(rights "$out" us3r) "$expected"; }
  pdfinfo -upw us3r "$out" 2>/dev/null | grep -q '^Encrypted: *yes' || fail "pdfinfo -upw ($strength)"
  pdftotext -upw us3r "$out" "$work/poppler.txt" 2>/dev/null && cmp -s "$work/plain.txt" "$work/poppler.txt" ||
    fail "pdftotext -upw ($strength)"
  pdftotext -opw 'Own3r pw' "$out" "$work/poppler.txt" 2>/dev/null && cmp -s "$work/plain.txt" "$work/poppler.txt" ||
    fail "pdftotext -opw ($strength)"
}

# What qpdf reports for a file it encrypted itself with the same rights is the expectation.
expect() {  # name qpdf-encrypt-args...
  local name=$1; shift
  qpdf --allow-weak-crypto --encrypt us3r 'Own3r pw' "$@" -- "$work/plain.pdf" "$work/ref-$name.pdf"
  rights "$work/ref-$name.pdf" us3r > "$work/expect-$name"
}
expect r2-none 40 --print=n --modify=n --extract=n --annotate=n
expect r2-all 40
expect r2-print-copy 40 --modify=n --annotate=n
expect r3-none 128 --use-aes=n --print=none --modify=none --extract=n --annotate=n --form=n --accessibility=n --assemble=n
expect r3-all 128 --use-aes=n
expect r3-lowprint-forms 128 --use-aes=n --print=low --modify=form --extract=n --accessibility=n

check_ours rc4-40 "" "$work/expect-r2-none"
check_ours rc4-40 print,print-high,copy,change,annotate,forms,accessibility,assemble "$work/expect-r2-all"
check_ours rc4-40 print,copy "$work/expect-r2-print-copy"
# The AES ciphers grant rights as RC4 128-bit does.
for cipher in rc4-128 aes-128 aes-256; do
  check_ours "$cipher" "" "$work/expect-r3-none"
  check_ours "$cipher" print,print-high,copy,change,annotate,forms,accessibility,assemble "$work/expect-r3-all"
  check_ours "$cipher" print,forms,assemble "$work/expect-r3-lowprint-forms"
done
# Each cipher is the one qpdf reports: the revision, and for AES the crypt filter's method.
for expect in rc4-40:2: rc4-128:3: aes-128:4:AESv2 aes-256:6:AESv3; do
  IFS=: read -r cipher revision method <<<"$expect"
  shown=$(qpdf --show-encryption --password=us3r "$work/ours-$cipher-.pdf" 2>/dev/null)
  grep -q "^R = $revision$" <<<"$shown" || fail "qpdf does not see revision $revision in $cipher output"
  [ -z "$method" ] || grep -q "^stream encryption method: $method$" <<<"$shown" || fail "qpdf does not see $method in $cipher output"
done
"$tool" encrypt "$work/plain.pdf" "$work/bad-cipher.pdf" --cipher aes-512 2>/dev/null && fail "an unknown cipher was accepted"

# Passwords from the environment and from a file, never from the command line.
VELTRANE_OWNER_PASSWORD=envowner VELTRANE_USER_PASSWORD=envuser \
  "$tool" encrypt "$work/plain.pdf" "$work/env.pdf" --strength 128 || fail "encrypt with passwords from the environment"
qpdf --password=envuser --check "$work/env.pdf" >/dev/null 2>&1 || fail "user password from the environment"
qpdf --password=envowner --check "$work/env.pdf" >/dev/null 2>&1 || fail "owner password from the environment"

# --- foreign encryption, read by us ------------------------------------------------------------
check_theirs() {  # name password qpdf-encrypt-args...
  local name=$1 pw=$2; shift 2
  local in="$work/theirs-$name.pdf" out="$work/theirs-$name-dec.pdf"
  # Arguments after a "--" of their own are general qpdf options.
  local args=("$@") extra=()
  for i in "${!args[@]}"; do
    if [ "${args[$i]}" = "--" ]; then extra=("${args[@]:$((i + 1))}"); args=("${args[@]:0:$i}"); break; fi
  done
  qpdf --allow-weak-crypto "${extra[@]}" --encrypt "${args[@]}" -- "$work/plain.pdf" "$in" || { fail "qpdf could not make $name"; return; }
  printf '%s\n' "$pw" > "$work/pw.txt"
  if ! "$tool" decrypt "$in" "$out" --password-file "$work/pw.txt"; then fail "decrypt $name"; return; fi
  qpdf --check "$out" >/dev/null 2>&1 || fail "qpdf --check after decrypt $name"
  qpdf --show-encryption "$out" 2>/dev/null | grep -q 'File is not encrypted' || fail "still encrypted: $name"
  pdftotext "$out" "$work/theirs.txt" && cmp -s "$work/plain.txt" "$work/theirs.txt" || fail "text of $name"
  pdfinfo "$out" | grep -q '^Title: *Secret plans$' || fail "title of $name"
}
check_theirs rc4-40-user us3r us3r 'Own3r pw' 40
check_theirs rc4-40-owner 'Own3r pw' us3r 'Own3r pw' 40
check_theirs rc4-128-user us3r us3r 'Own3r pw' 128 --use-aes=n
check_theirs rc4-128-owner 'Own3r pw' us3r 'Own3r pw' 128 --use-aes=n
check_theirs rc4-128-empty-user '' '' 'Own3r pw' 128 --use-aes=n
check_theirs aes-128-user us3r us3r 'Own3r pw' 128 --use-aes=y
check_theirs aes-128-owner 'Own3r pw' us3r 'Own3r pw' 128 --use-aes=y
check_theirs aes-128-objstreams us3r us3r 'Own3r pw' 128 --use-aes=y -- --object-streams=generate
check_theirs aes-256-user us3r us3r 'Own3r pw' 256
check_theirs aes-256-owner 'Own3r pw' us3r 'Own3r pw' 256
check_theirs aes-256-empty-user '' '' 'Own3r pw' 256
check_theirs aes-256-objstreams us3r us3r 'Own3r pw' 256 -- --object-streams=generate

# Passwords outside ASCII: for RC4 and AES-128 stored in PDFDocEncoding where every character has
# a code there, as the bytes typed otherwise; for AES-256 UTF-8. Both directions open in the
# other tools.
for strength in rc4-40 rc4-128 aes-128 aes-256; do
  out="$work/latin-$strength.pdf"
  "$tool" encrypt "$work/plain.pdf" "$out" --user 'é' --owner '密码' --cipher "$strength" || { fail "encrypt é/密码 $strength"; continue; }
  qpdf --check --password='é' "$out" >/dev/null 2>&1 || fail "qpdf with the user password é ($strength)"
  qpdf --check --password='密码' "$out" >/dev/null 2>&1 || fail "qpdf with the owner password 密码 ($strength)"
  if command -v mutool >/dev/null; then
    mutool draw -p 'é' -F txt -o "$work/latin.txt" "$out" >/dev/null 2>&1 && grep -q 'Quarterly figures one' "$work/latin.txt" ||
      fail "mutool with the user password é ($strength)"
  fi
  if qpdf --check --password=e "$out" >/dev/null 2>&1; then fail "é opened with e ($strength)"; fi
done
check_theirs rc4-40-latin 'é' 'é' 'Own3r pw' 40
check_theirs aes-128-latin 'é' 'é' 'Own3r pw' 128 --use-aes=y
check_theirs aes-256-latin 'é' 'é' '密码' 256

# A wrong password is refused and leaves no output behind.
qpdf --allow-weak-crypto --encrypt us3r 'Own3r pw' 128 --use-aes=n -- "$work/plain.pdf" "$work/wrong.pdf"
if VELTRANE_PASSWORD=nope "$tool" decrypt "$work/wrong.pdf" "$work/wrong-out.pdf" 2>/dev/null; then
  fail "a wrong password was accepted"
fi
[ -e "$work/wrong-out.pdf" ] && fail "output left behind after a wrong password"

# A handler other than the standard one is reported as unsupported (mode 2) and left untouched.
qpdf --encrypt us3r 'Own3r pw' 256 -- "$work/plain.pdf" "$work/aes256.pdf"
sed 's|/Filter /Standard|/Filter /Vendor12|' "$work/aes256.pdf" > "$work/vendor.pdf"
"$tool" info "$work/vendor.pdf" | grep -q '^encryption: unsupported' || fail "another handler not reported as mode 2"
if "$tool" decrypt "$work/vendor.pdf" "$work/vendor-out.pdf" --password us3r 2>/dev/null; then
  fail "another handler decrypted as if supported"
fi
[ -e "$work/vendor-out.pdf" ] && fail "output left behind for another handler"

if [ "$failures" -gt 0 ]; then echo "pdf_encryption: $failures failure(s)"; exit 1; fi
echo "pdf_encryption: all checks passed"
