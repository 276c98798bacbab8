#!/usr/bin/env bash
# Installs what is missing, builds, and converts the bundled demo documents into demo/out/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
# The virtual printer must exist before anything is printed to it.
build/bin/printerconfig install
mkdir -p demo/out
status=0
for doc in demo/*.*; do
  [ -f "$doc" ] || continue
  name=$(basename "${doc%.*}")
  if build/bin/veltrane "$doc" "demo/out/$name.pdf"; then rc=0; else rc=$?; fi
  if [ "$rc" -eq 8 ]; then
    echo "converted $doc -> demo/out/$name.pdf"
  else
    echo "failed    $doc (exit code $rc)" >&2
    status=1
  fi
done
exit $status
