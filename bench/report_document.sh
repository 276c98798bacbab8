# Sourced by the word-processor benchmarks.
# office_bench_start BIN_DIR: sets $bin, a $work folder removed at exit, VELTRANE_HOME below it
# with the virtual printer installed, and $lo, a headless soffice with its own profile.
# report_fodt PAGES prints a flat text document with one chapter per page: a Heading 1 that
# starts a new page and three Heading 2 sections of body text.
office_bench_start() {
  bin=$(cd "$1" && pwd)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export VELTRANE_HOME=$work/home
  mkdir -p "$VELTRANE_HOME" "$work/soffice"
  "$bin/printerconfig" install >/dev/null
  lo="soffice -env:UserInstallation=file://$work/profile --headless"
}

report_fodt() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">\n'
  printf '<office:styles><style:style style:name="Heading_20_1" style:display-name="Heading 1" style:family="paragraph" style:default-outline-level="1"><style:paragraph-properties fo:break-before="page"/><style:text-properties fo:font-size="18pt" fo:font-weight="bold"/></style:style>'
  printf '<style:style style:name="Heading_20_2" style:display-name="Heading 2" style:family="paragraph" style:default-outline-level="2"><style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style></office:styles>\n'
  printf '<office:body><office:text>\n'
  for i in $(seq 1 "$1"); do
    printf '<text:h text:style-name="Heading_20_1" text:outline-level="1">Chapter %d</text:h>\n' "$i"
    for j in 1 2 3; do
      printf '<text:h text:style-name="Heading_20_2" text:outline-level="2">Section %d.%d</text:h>\n' "$i" "$j"
      printf '<text:p>The regional offices converted their paper forms to shared documents this quarter. Each team reported its progress in a short note, and this report collects those notes in one place so that the steering group can review them before the next meeting.</text:p>\n'
    done
  done
  printf '</office:text></office:body></office:document>\n'
}
