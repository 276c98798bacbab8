# Sourced by the PDF benchmarks.
# pdf_bench_start BIN_DIR PROGRAM...: stops unless every PROGRAM is installed; sets $tool to
# veltrane-pdf in BIN_DIR and $work to a fresh folder that is removed at exit.
# text_pages_pdf PAGES: writes $work/pPAGES.pdf through Ghostscript, text and a filled box on
# every page.
pdf_bench_start() {
  tool=$(cd "$1" && pwd)/veltrane-pdf
  shift
  local need
  for need in "$@"; do
    command -v "$need" >/dev/null || { echo "bench: $need not installed" >&2; exit 1; }
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/pdf_bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

text_pages_pdf() {
  cat >"$work/p$1.ps" <<PS
%!PS
/Helvetica findfont 12 scalefont setfont
1 1 $1 {
  /n exch def
  72 720 moveto (Page ) show n 10 string cvs show
  72 690 moveto (The quick brown fox jumps over the lazy dog.) show
  0.5 setgray 72 600 moveto 300 0 rlineto 0 -100 rlineto -300 0 rlineto closepath fill 0 setgray
  showpage
} for
PS
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$work/p$1.pdf" "$work/p$1.ps"
}
