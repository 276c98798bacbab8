#!/usr/bin/env bash
# cli_single_instance_and_verbs.sh BIN: the program's administrative verbs and single instance,
# run as a user would, with VELTRANE_HOME in a temporary folder.
set -uo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
[ -x "$bin/veltrane" ] || { echo "skipped: $bin/veltrane is not built"; exit 0; }
command -v flock >/dev/null || { echo "skipped: flock is not installed"; exit 0; }

work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export VELTRANE_HOME=$work/home
failures=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
hkcr=$VELTRANE_HOME/registry/HKEY_CLASSES_ROOT.reg
entry=$VELTRANE_HOME/applications/veltrane-koraquillet.desktop

"$bin/veltrane" installpopmenu && "$bin/veltrane" "  InstallPopMenu "
check "installpopmenu twice exits 0" test $? -eq 0
check "one verb for each of the six types" test "$(grep -c '\\shell\\koraquillet\]$' "$hkcr")" -eq 6
for ext in doc docx dot txt rtf wri; do
  check "verb of .$ext" grep -q "^\[HKEY_CLASSES_ROOT\\\\${ext}File\\\\shell\\\\koraquillet\\\\command\]$" "$hkcr"
done
check "desktop entry written" test -f "$entry"
check "each type once in the desktop entry" \
  test "$(grep '^MimeType=' "$entry" | tr ';' '\n' | grep -c .)" -eq "$(grep '^MimeType=' "$entry" | tr ';' '\n' | grep . | sort -u | wc -l)"
check "hive file is private" test "$(stat -c %a "$hkcr")" = 600

"$bin/veltrane" removepopmenu
check "removepopmenu exits 0" test $? -eq 0
check "no verb left" test "$(grep -c 'koraquillet' "$hkcr")" -eq 0
check "desktop entry removed" test ! -e "$entry"

# Another instance holds the lock: a command-line conversion ends at once, silently, with 10.
mkdir -p "$VELTRANE_HOME/run"
lock=$VELTRANE_HOME/run/Veltrane.lock
# The holder waits for the lock (a probe below may hold it for a moment); the sleep itself holds it.
(exec 9>"$lock"; flock 9 && exec sleep 300) &
holder=$!
taken=0
for _ in $(seq 600); do flock -n "$lock" true || { taken=1; break; }; sleep 0.1; done
check "the other instance holds the lock" test "$taken" -eq 1
QT_QPA_PLATFORM=offscreen "$bin/veltrane" "$work/in.docx" "$work/out.pdf" >"$work/out" 2>"$work/err"
code=$?
check "second command-line start exits 10 (got $code)" test "$code" -eq 10
check "and says nothing" test ! -s "$work/out" -a ! -s "$work/err"
QT_QPA_PLATFORM=offscreen "$bin/veltrane" "$work/in.docx" >"$work/out" 2>"$work/err"
code=$?
check "second one-argument start exits 10 (got $code)" test "$code" -eq 10
check "and names the running instance on stderr (no display)" grep -q "already running" "$work/err"
kill "$holder"; wait "$holder" 2>/dev/null; holder=

"$bin/veltrane" --help >"$work/out"
check "--help exits 0 and prints the usage" grep -q "installpopmenu" "$work/out"

[ "$failures" -eq 0 ]
