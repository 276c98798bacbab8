#!/usr/bin/env bash
# force_stop.sh BIN: a second Ctrl-C stops `veltrane --batch` and `veltrane --hotdir` at once while
# a long document (180 pages from the corpus) is stuck. The first signal asks for the clean stop,
# which waits for the document; the second comes once the program says that a second one forces
# the stop. To make "stuck" certain rather than a matter of the document's size, LibreOffice is
# frozen (SIGSTOP) as soon as it opens the document (an inotify event on that file). Checked: the cancelled exit code (13)
# within 30 s of the second signal, no LibreOffice, KoraConvertToPDF or Ghostscript of the run
# left, no temporary file left (output and temporary folders, LibreOffice's scratch folder, print
# jobs, partial writes), the logs record the document as cancelled (the hot folder's also its
# stop), the hot folder's totals count the document once, and a later run in the same home
# converts again.
set -uo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=${VELTRANE_CORPUS_DIR:-$root/../shared/corpus/documents}
long=$corpus/apache+poi/bug65649.docx
short=$corpus/apache+poi/heading123.docx

for program in veltrane printerconfig KoraConvertToPDF; do
  [ -x "$bin/$program" ] || { echo "force_stop: skipped: $bin/$program is not built"; exit 0; }
done
for tool in soffice gs python3 pgrep; do
  command -v "$tool" >/dev/null || { echo "force_stop: skipped: $tool is not installed"; exit 0; }
done
[ -f "$long" ] && [ -f "$short" ] || { echo "force_stop: skipped: the corpus is missing"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/force_stop.XXXXXX")
run=
cleanup() {
  [ -n "$run" ] && kill -KILL "$run" 2>/dev/null
  local left
  left=$(pgrep -f "[s]office\.bin.*$work/")
  [ -n "$left" ] && kill -KILL $left
  rm -rf "$work"
}
trap cleanup EXIT
set -m  # a background job of a script has SIGINT ignored unless it runs under job control
export VELTRANE_HOME=$work/home TMPDIR=$work/tmp
mkdir -p "$VELTRANE_HOME" "$TMPDIR"
"$bin/printerconfig" install >/dev/null || { echo "force_stop: printerconfig install failed"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_line FILE TEXT SECONDS: until FILE holds a line with TEXT (false when the time runs out or the
# run has ended).
wait_line() {
  local deadline=$((SECONDS + $3))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] && kill -0 "$run" 2>/dev/null || return 1
    sleep 0.05
  done
}

# watch_open FILE OUT: in the background, writes "watching" to OUT once FILE is watched and
# "opened" once a program opens it (the watch follows the file when it is moved).
watch_open() {
  python3 - "$1" >"$2" <<'EOF' &
import ctypes, os, select, sys
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init1(os.O_CLOEXEC)
if fd < 0 or libc.inotify_add_watch(fd, sys.argv[1].encode(), 0x20) < 0:  # IN_OPEN
    sys.exit("inotify failed")
print("watching", flush=True)
ready, _, _ = select.select([fd], [], [], 900)
print("opened" if ready else "never opened", flush=True)
EOF
  local deadline=$((SECONDS + 60))
  until grep -q watching "$2" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "the inotify watcher did not start"; return 1; }
    sleep 0.05
  done
}

# office_of_run: the LibreOffice processes this run started (their profile lies below our home).
office_of_run() { pgrep -f "[s]office\.bin.*$VELTRANE_HOME/"; }

# the_converters: the printer's converters this run started (their print job lies below our home).
the_converters() { pgrep -f "[K]oraConvertToPDF.*$VELTRANE_HOME/"; }

# freeze_office NAME: once LibreOffice opens the document, stops it (SIGSTOP): the document is
# stuck in LibreOffice, as a long or broken one can be.
freeze_office() {
  local deadline=$((SECONDS + 600))
  until grep -q opened "$work/$1.open" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] && kill -0 "$run" 2>/dev/null || { fail "$1: LibreOffice never opened the document"; return 1; }
    sleep 0.05
  done
  local office
  office=$(office_of_run)
  [ -n "$office" ] || { fail "$1: no LibreOffice of this run"; return 1; }
  kill -STOP $office
}

# force NAME STDERR SIGNAL FREEZE: freezes the run's document (FREEZE NAME), sends SIGNAL, waits for
# the hint about a second one, sends SIGNAL again and checks that the run ended at once with 13,
# leaving no process and no temporary file.
force() {
  local name=$1 err=$2 signal=$3 freeze=$4
  "$freeze" "$name" || { echo "$(cat "$err")"; return 1; }
  kill -"$signal" "$run"
  wait_line "$err" "a second Ctrl-C or SIGTERM stops at once" 60 || { fail "$name: no hint about a second signal: $(cat "$err")"; return 1; }
  kill -0 "$run" 2>/dev/null || { fail "$name: the clean stop ended although the document is stuck"; return 1; }
  local sent=$SECONDS status
  kill -"$signal" "$run"
  wait "$run"
  status=$?
  run=
  [ "$status" -eq 13 ] || fail "$name: exit status $status, not 13: $(cat "$err")"
  [ $((SECONDS - sent)) -le 30 ] || fail "$name: the forced stop took $((SECONDS - sent)) s"
  grep -qF "stopped at once" "$err" || fail "$name: no line about the forced stop: $(cat "$err")"
  # Processes and temporary files are gone the moment the program has ended.
  local left
  left=$(office_of_run; the_converters; pgrep -f "[g]s .*$VELTRANE_HOME/")
  if [ -n "$left" ]; then
    fail "$name: processes left: $(ps -o pid,stat,args -p "$(echo $left | tr ' ' ,)")"
    kill -KILL $left 2>/dev/null
  fi
  left=$(cd "$VELTRANE_HOME" && find tmp state/office/profile-*/tmp -mindepth 1 -not -name KO_RAConvertToPDF 2>/dev/null
         find . -name 'job-*' -o -name '.*.??????' -o -name 'tmp.pdf' -o -name '*.ps')
  [ -z "$left" ] || fail "$name: temporary files left: $left"
}

# --- The batch run, with a log.
mkdir -p "$work/out" "$work/staging"
cp "$long" "$work/staging/long.docx"
watch_open "$work/staging/long.docx" "$work/batch.open" || exit 1
"$bin/veltrane" --batch "$work/out" "$work/staging/long.docx" --log "$work/run.csv" 2>"$work/batch.err" &
run=$!
if force batch "$work/batch.err" INT freeze_office; then
  [ -z "$(ls -A "$work/out")" ] || fail "batch: the output folder is not empty: $(ls -A "$work/out")"
  grep -qF "0 of 1 documents converted, 1 failed" "$work/batch.err" || fail "batch: no summary: $(cat "$work/batch.err")"
  cells=$(python3 -c 'import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline="")))
print(len(rows), rows[-1][1], rows[-1][2].rsplit("/", 1)[-1])' "$work/run.csv" 2>&1)
  [ "$cells" = "2 Cancelled long.docx" ] || fail "batch: the log does not record the cancel: $cells"
fi

# --- The hot folder, stopped by SIGTERM: its clean stop waits for the document in progress. The
# document is moved in (a move opens nothing), so the first open is LibreOffice's.
mkdir -p "$work/in" "$work/hot-out" "$work/log"
cp "$long" "$work/staging/hot.docx"
watch_open "$work/staging/hot.docx" "$work/hotdir.open" || exit 1
"$bin/veltrane" --hotdir --in "$work/in" --out "$work/hot-out" --log "$work/log" 2>"$work/hot.err" &
run=$!
if wait_line "$work/hot.err" "watching" 120; then
  mv "$work/staging/hot.docx" "$work/in/hot.docx"
  if force hotdir "$work/hot.err" TERM freeze_office; then
    [ -z "$(ls -A "$work/hot-out")" ] || fail "hotdir: the output folder is not empty: $(ls -A "$work/hot-out")"
    log=$(cat "$work"/log/*.log)
    case "$log" in
      *"Failed: hot.docx (Cancelled)"*) ;;
      *) fail "hotdir: the log does not record the cancel: $log" ;;
    esac
    [ "$(grep -c . <<<"$log")" -eq 3 ] || fail "hotdir: not three records (start, cancelled file, stop): $log"
    [ -f "$work/in/hot.docx" ] || fail "hotdir: the source is gone"
    # The one file that arrived counts once: failed, not also as arrived but not converted.
    totals=$(grep -E '^veltrane: [0-9]+ converted, ' "$work/hot.err")
    [ "$totals" = "veltrane: 0 converted, 1 failed" ] || fail "hotdir: the totals do not count the file once: $totals"
  fi
else
  fail "hotdir: the service did not start: $(cat "$work/hot.err")"
fi

# --- A killed LibreOffice leaves nothing in the way of the next run.
"$bin/veltrane" --batch "$work/out" "$short" 2>"$work/after.err"
status=$?
[ "$status" -eq 0 ] && [ -s "$work/out/heading123.pdf" ] || fail "the next run failed ($status): $(cat "$work/after.err")"

[ "$failures" -eq 0 ] && echo "force_stop: ok"
exit "$((failures > 0))"
