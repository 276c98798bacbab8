#!/usr/bin/env bash
# pdf_tool_errors.sh BIN_DIR: veltrane-pdf's contract for bad input: one line on stderr naming
# the file, a non-zero exit code, and no output file left behind.
set -uo pipefail
tool=${1:-build/bin}/veltrane-pdf
[ -x "$tool" ] || { echo "pdf_tool_errors: $tool not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_tool_errors.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check NAME EXPECTED_STATUS FILE_NAMED_ON_STDERR COMMAND...
  local name=$1 want=$2 named=$3; shift 3
  "$@" >"$work/stdout" 2>"$work/stderr"
  local got=$?
  if [ "$got" -ne "$want" ]; then echo "FAIL $name: exit $got, expected $want"; fail=1; return; fi
  if [ -n "$named" ]; then
    if [ "$(wc -l <"$work/stderr")" -ne 1 ] || ! grep -qF "$named" "$work/stderr"; then
      echo "FAIL $name: stderr should be one line naming $named:"; cat "$work/stderr"; fail=1
    fi
  fi
}
printf 'not a pdf at all\n' >"$work/garbage.pdf"
printf '%%PDF-1.4\n1 0 obj\n<< >>\nendobj\n' >"$work/truncated.pdf"
check "missing input" 1 "$work/missing.pdf" "$tool" rewrite "$work/missing.pdf" "$work/out1.pdf"
check "garbage input" 1 "$work/garbage.pdf" "$tool" rewrite "$work/garbage.pdf" "$work/out2.pdf"
check "no cross-references" 1 "$work/truncated.pdf" "$tool" rewrite "$work/truncated.pdf" "$work/out3.pdf" --load-all
check "info on garbage" 1 "$work/garbage.pdf" "$tool" info "$work/garbage.pdf"
# The reason is said in words: a folder, a missing file, what the reader expected and where.
mkdir "$work/folder.pdf"
says() {  # says NAME TEXT: the last check's stderr holds TEXT
  grep -qF "$2" "$work/stderr" || { echo "FAIL $1: stderr does not say '$2':"; cat "$work/stderr"; fail=1; }
}
for command in rewrite number nup watermark info check; do
  case $command in
    info|check) out=() ;;
    nup) out=("$work/out4.pdf" --n 2) ;;
    watermark) out=("$work/out4.pdf" --text DRAFT) ;;
    *) out=("$work/out4.pdf") ;;
  esac
  check "$command on a folder" 1 "$work/folder.pdf" "$tool" "$command" "$work/folder.pdf" "${out[@]}"
  says "$command on a folder" "is a folder"
  check "$command on garbage" 1 "$work/garbage.pdf" "$tool" "$command" "$work/garbage.pdf" "${out[@]}"
  says "$command on garbage" "no %PDF- header"
done
check "number on a missing file" 1 "$work/missing.pdf" "$tool" number "$work/missing.pdf" "$work/out5.pdf"
says "number on a missing file" "no such file"
check "number without cross-references" 1 "$work/truncated.pdf" "$tool" number "$work/truncated.pdf" "$work/out5.pdf"
says "number without cross-references" "no document catalog (/Root) after repairing the file (no startxref offset found)"
check "merge with a folder" 1 "$work/folder.pdf" "$tool" merge "$work/out6.pdf" "$work/folder.pdf" "$work/truncated.pdf"
says "merge with a folder" "is a folder"
check "usage" 2 "" "$tool" rewrite only-one-argument
check "unknown command" 2 "" "$tool" frobnicate
check "help" 0 "" "$tool" --help
grep -q "^  info FILE" "$work/stdout" && grep -q "^  rewrite IN OUT \[--load-all\]" "$work/stdout" ||
  { echo "FAIL help: info and rewrite not listed"; fail=1; }
leftovers=$(find "$work" -name 'out*' | head -5)
if [ -n "$leftovers" ]; then echo "FAIL output files left behind: $leftovers"; fail=1; fi

# A good file: info reports it, rewrite writes it, and a failed rewrite over an existing output
# leaves that output as it was.
if command -v gs >/dev/null; then
  printf '%%!PS\n/Helvetica findfont 12 scalefont setfont 72 700 moveto (ok) show showpage\n' >"$work/one.ps"
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$work/one.pdf" "$work/one.ps" 2>/dev/null
  check "info" 0 "" "$tool" info "$work/one.pdf"
  grep -q "^pages: 1$" "$work/stdout" && grep -q "^encryption: none$" "$work/stdout" && grep -q "^linearized: no$" "$work/stdout" ||
    { echo "FAIL info output:"; cat "$work/stdout"; fail=1; }
  check "unwritable output" 1 "$work/no/such/dir/out.pdf" "$tool" rewrite "$work/one.pdf" "$work/no/such/dir/out.pdf"
  check "rewrite" 0 "" "$tool" rewrite "$work/one.pdf" "$work/kept.pdf"
  before=$(md5sum <"$work/kept.pdf")
  check "failed rewrite keeps output" 1 "$work/garbage.pdf" "$tool" rewrite "$work/garbage.pdf" "$work/kept.pdf"
  [ "$(md5sum <"$work/kept.pdf")" = "$before" ] || { echo "FAIL existing output was changed"; fail=1; }
fi
[ $fail -eq 0 ] && echo "pdf_tool_errors: all checks passed"
exit $fail
