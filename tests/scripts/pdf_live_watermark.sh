#!/usr/bin/env bash
# veltrane-pdf watermark --date judged by tools we did not write: qpdf --json shows one read-only
# text field per selected page with the asked rectangle and an appearance, and qpdf --check
# passes; the open script, read with mutool show and run under node with stand-ins for the
# viewer's objects, fills every field with the date, and a hostile title changes nothing but the
# text shown; a PDF that has a form keeps its fields and values; pdftoppm shows border and fill;
# fields that look alike share one appearance stream and are drawn alike; the dynamic entry of a
# list file is applied. $1 = the folder holding veltrane-pdf.
set -euo pipefail
bin=${1:-build/bin}
for tool in qpdf mutool node pdftoppm python3; do
  command -v $tool >/dev/null || { echo "skip: $tool missing"; exit 0; }
done
[ -x "$bin/veltrane-pdf" ] || { echo "skip: $bin/veltrane-pdf not built"; exit 0; }
tool=$bin/veltrane-pdf
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# PAGES OUT [TITLE] [FORM]: 612 x 792 pages with their own words; FORM adds a form whose text
# field "Name" holds "Alice".
make_pdf() {
  python3 - "$@" <<'PY'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
title = sys.argv[3] if len(sys.argv) > 3 else ""
form = len(sys.argv) > 4
objs = ["<< /Type /Catalog /Pages 2 0 R%s >>" % (" /AcroForm 4 0 R" if form else ""),
        "<< /Type /Pages /Count %d /Kids [%s] >>" % (n, " ".join("%d 0 R" % (6 + 2 * i) for i in range(n))),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        "<< /Fields [5 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >>",
        "<< /FT /Tx /T (Name) /V (Alice) /Type /Annot /Subtype /Widget /Rect [300 100 400 120] /P 6 0 R >>"]
for i in range(n):
    c = "BT /F1 12 Tf 72 400 Td (body%d stays here) Tj ET" % (i + 1)
    annots = " /Annots [5 0 R]" if form and i == 0 else ""
    objs.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >>"
                " /Contents %d 0 R%s >>" % (7 + 2 * i, annots))
    objs.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(c), c))
esc = title.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
objs.append("<< /Title (%s) >>" % esc)
out, offsets = "%PDF-1.4\n", []
for i, o in enumerate(objs):
    offsets.append(len(out))
    out += "%d 0 obj\n%s\nendobj\n" % (i + 1, o)
xref = len(out)
out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1) + "".join("%010d 00000 n \n" % o for o in offsets)
out += "trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, len(objs), xref)
open(path, "w", encoding="latin-1").write(out)
PY
}

# FILE: the form's fields as "fullname<TAB>value<TAB>page<TAB>flags<TAB>type<TAB>rect<TAB>has AP".
fields() {
  qpdf --json "$1" | python3 -c '
import json, sys
d = json.load(sys.stdin)
objs = d["qpdf"][1]
for f in d["acroform"]["fields"]:
    o = objs["obj:" + f["object"]]["value"]
    rect = " ".join("%g" % v for v in o.get("/Rect", []))
    print("\t".join([f["fullname"], str(f["value"]), str(f["pageposfrom1"]), str(f["fieldflags"]),
                     f["fieldtype"], rect, "AP" if "/N" in o.get("/AP", {}) else "-"]))'
}

# FILE FIELDS...: runs the open script with stand-ins for the viewer; prints the fields' values
# and every other thing the script touched, as JSON.
run_script() {
  local file=$1; shift
  mutool show "$file" trailer/Root/OpenAction/JS | node -e '
const fs = require("fs");
const shown = fs.readFileSync(0, "latin1").trim();
// A PDF literal string as mutool shows it: "(...)" with backslash escapes.
let s = "", i = shown.indexOf("(") + 1;
const esc = {n: "\n", r: "\r", t: "\t", b: "\b", f: "\f"};
for (; i < shown.lastIndexOf(")"); i++) {
  if (shown[i] !== "\\") { s += shown[i]; continue; }
  const c = shown[++i];
  if (/[0-7]/.test(c)) { let o = c; while (o.length < 3 && /[0-7]/.test(shown[i + 1])) o += shown[++i]; s += String.fromCharCode(parseInt(o, 8)); }
  else if (c === "\r" || c === "\n") { if (c === "\r" && shown[i + 1] === "\n") i++; }
  else s += esc[c] !== undefined ? esc[c] : c;
}
const touched = [];
const watch = (name, target) => new Proxy(target, {get(t, k) { if (!(k in t)) touched.push(name + "." + String(k)); return t[k]; },
                                                 set(t, k, v) { touched.push(name + "." + String(k) + "="); t[k] = v; return true; }});
const fields = {};
for (const n of process.argv.slice(1)) fields[n] = {value: null};
const pad = (n) => String(n).padStart(2, "0");
globalThis.util = watch("util", {printd: (f, d) => f.replace(/yyyy|yy|mm|dd|HH|MM/g, (p) => ({yyyy: d.getFullYear(), yy: pad(d.getFullYear() % 100),
  mm: pad(d.getMonth() + 1), dd: pad(d.getDate()), HH: pad(d.getHours()), MM: pad(d.getMinutes())})[p])});
globalThis.app = watch("app", {});
const doc = watch("doc", {getField: (n) => fields[n] ? watch("field", fields[n]) : null});
new Function(s).call(doc);
console.log(JSON.stringify({values: Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, v.value])),
                            touched: touched.filter((t) => t !== "field.value=")}));
' "$@"
}

# Pages 1 and 3 of 3: read-only text fields at the asked place, each with its appearance.
make_pdf 3 "$work/three.pdf" "Quarterly report"
"$tool" watermark "$work/three.pdf" "$work/date.pdf" --date "Printed {yyyy-mm-dd}" --pages 1,3 --position LT \
  --margins 36,36,0,0 --font Courier --size 24 --border FF0000 --fill 00FF00 --border-width 2
qpdf --check "$work/date.pdf" >/dev/null || fail "qpdf rejects date.pdf"
fields "$work/date.pdf" >"$work/fields"
# "Printed 2026-12-14" is 18 Courier characters of 14.4: 261.2 with the margin of 2; the border
# allowance 2 moves the field up and left.
python3 - "$work/fields" <<'PY' || fail "fields of date.pdf: $(cat "$work/fields")"
import re, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
assert len(rows) == 2, rows
prefix = rows[0][0][:21]
assert re.fullmatch(r"mydate\d{15}", prefix), prefix
for row, page in zip(rows, ("1", "3")):
    name, value, pos, flags, kind, rect, ap = row
    assert name == prefix + "_" + page and pos == page, row
    assert int(flags) & 1 and kind == "/Tx" and value == "None" and ap == "AP", row
    assert rect == "34 728.68 297.2 758", rect
PY

# The script fills both fields with the date; nothing else is touched.
today=$(date +%Y-%m-%d)
prefix=$(cut -c1-21 "$work/fields" | head -1)
out=$(run_script "$work/date.pdf" "${prefix}_1" "${prefix}_3")
[ "$out" = "{\"values\":{\"${prefix}_1\":\"Printed $today\",\"${prefix}_3\":\"Printed $today\"},\"touched\":[]}" ] ||
  fail "script on date.pdf: $out"

# A title made to break out of the string stays text; a second watermark adds its own fields.
hostile='x");app.alert("pwned");this.y=("\ end'
make_pdf 2 "$work/hostile.pdf" "$hostile"
"$tool" watermark "$work/hostile.pdf" "$work/h1.pdf" --date "{yyyy} %Title%"
"$tool" watermark "$work/h1.pdf" "$work/h2.pdf" --date "{dd}"
qpdf --check "$work/h2.pdf" >/dev/null || fail "qpdf rejects h2.pdf"
mapfile -t names < <(fields "$work/h2.pdf" | cut -f1 | sort)
[ ${#names[@]} -eq 4 ] && [ "${names[0]:0:21}" != "${names[2]:0:21}" ] || fail "two watermarks' fields: ${names[*]}"
out=$(run_script "$work/h2.pdf" "${names[@]}")
python3 - "$out" "$hostile" "${names[@]}" <<'PY' || fail "script on h2.pdf: $out"
import json, sys, datetime
out, title, names = json.loads(sys.argv[1]), sys.argv[2], sys.argv[3:]
today = datetime.date.today()
assert out["touched"] == [], out["touched"]
by_prefix = {}
for n in names:
    by_prefix.setdefault(n[:21], set()).add(out["values"][n])
# Each watermark's two fields show its own text.
assert sorted(map(sorted, by_prefix.values())) == sorted([[f"{today.year} {title}"], [f"{today.day:02d}"]]), out["values"]
PY

# A form that was there keeps its field and value; the new fields join it.
make_pdf 2 "$work/form.pdf" "" form
"$tool" watermark "$work/form.pdf" "$work/form_out.pdf" --date "{mm/dd/yy}"
qpdf --check "$work/form_out.pdf" >/dev/null || fail "qpdf rejects form_out.pdf"
fields "$work/form_out.pdf" >"$work/fields"
[ "$(cut -f1,2 "$work/fields" | head -1)" = $'Name\tu:Alice' ] || fail "the old field: $(cat "$work/fields")"
[ "$(grep -c '^mydate' "$work/fields")" -eq 2 ] || fail "new fields: $(cat "$work/fields")"

# As rendered: the red border and the green fill where the field is (72 dpi: a pixel a point).
pdftoppm -r 72 -aa no -aaVector no -f 1 -l 1 "$work/date.pdf" "$work/page"
python3 - "$work"/page*.ppm <<'PY' || fail "render of date.pdf"
import sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
width, height, pixels = int(parts[1]), int(parts[2]), parts[4]
def at(x, y):
    i = 3 * (y * width + x)
    return tuple(pixels[i:i + 3])
# The field spans x 34..297.2 and y 34..63.32 from the top.
assert at(34, 48) == (255, 0, 0), ("border", at(34, 48))
assert at(150, 48) == (0, 255, 0), ("fill", at(150, 48))
assert at(20, 48) == (255, 255, 255), ("outside", at(20, 48))
PY

# The two fields look alike: one appearance stream serves both, and poppler draws both the same.
qpdf --json "$work/date.pdf" | python3 -c '
import json, sys
d = json.load(sys.stdin)
objs = d["qpdf"][1]
normals = {objs["obj:" + f["object"]]["value"]["/AP"]["/N"] for f in d["acroform"]["fields"]}
assert len(normals) == 1, normals' || fail "appearance streams of date.pdf"
pdftoppm -r 72 -aa no -aaVector no -f 3 -l 3 "$work/date.pdf" "$work/third"
python3 - "$work"/page*.ppm "$work"/third*.ppm <<'PY' || fail "the fields of pages 1 and 3 differ"
import sys
def field(path):
    parts = open(path, "rb").read().split(maxsplit=4)
    width, pixels = int(parts[1]), parts[4]
    return [pixels[3 * (y * width + 30):3 * (y * width + 302)] for y in range(30, 68)]
assert field(sys.argv[1]) == field(sys.argv[2])
PY

# The dynamic entry of the list file that ships with the program, applied by --list.
"$tool" watermark "$work/three.pdf" "$work/list.pdf" --list "$here/app/Default.wm" --only "Printed on"
[ "$(fields "$work/list.pdf" | grep -c '^mydate')" -eq 3 ] || fail "--list: $(fields "$work/list.pdf")"
set +e
"$tool" watermark "$work/three.pdf" "$work/none.pdf" --date "{yy}" --border-style wavy 2>/dev/null
[ $? -eq 2 ] || fail "bad --border-style is not a usage error"
set -e
[ ! -e "$work/none.pdf" ] || fail "a usage error wrote its output"
echo "pdf_live_watermark: all checks passed"
