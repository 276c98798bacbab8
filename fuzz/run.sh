#!/usr/bin/env bash
# fuzz/run.sh SECONDS: builds the fuzz targets with clang into build-fuzz/ and runs each one for
# SECONDS, starting from the seeds in fuzz/seeds/ (PDF files, pictures, a watermark list). Exits
# non-zero when a target finds a crash, a hang or a leak; crash inputs are left in
# build-fuzz/findings/.
set -uo pipefail
seconds=${1:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ not found; skipping"
  exit 0
fi
targets="fuzz_parse_object fuzz_xref_reader fuzz_document_load fuzz_document_operations fuzz_image_jpeg fuzz_image_png fuzz_image_gif
  fuzz_image_tiff fuzz_image_bmp fuzz_watermark_list"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVELTRANE_FUZZ=ON -DVELTRANE_BUILD_UI=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
# shellcheck disable=SC2086
cmake --build "$build" --target $targets -- -j2 >/dev/null || {
  cmake --build "$build" --target $targets -- -j2 2>&1 | tail -20
  exit 1
}
mkdir -p "$build/findings"
status=0
for target in $targets; do
  corpus=$root/fuzz/corpus-work/$target
  mkdir -p "$corpus"
  echo "--- $target for ${seconds}s"
  if ! "$build/bin/$target" "$corpus" "$root/fuzz/seeds" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$build/findings/$target-" -print_final_stats=0 \
      >"$build/findings/$target.log" 2>&1; then
    echo "FAILED: $target (see $build/findings/$target.log)"
    tail -40 "$build/findings/$target.log"
    status=1
  else
    grep -E "^#[0-9]+.*DONE|Done [0-9]+ runs" "$build/findings/$target.log" | tail -1
  fi
done
exit $status
