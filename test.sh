#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and end-to-end suites, the same
# suites under AddressSanitizer/UndefinedBehaviorSanitizer, short fuzzing runs, and the scripted
# checks in tests/scripts/ that judge our PDFs with independent tools.
set -uo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh || exit 1
export QT_QPA_PLATFORM=offscreen
passed=0; failed=0
step() {  # step NAME COMMAND...: run one stage and count it
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

step "build" scripts/build.sh build -DVELTRANE_WERROR=ON
step "unit and end-to-end tests" ctest --test-dir build --output-on-failure -j2 --timeout 600

# The sanitizer build leaves out the windows and the tests that drive the real word processor
# (label "office"): its plug-ins are not built with the sanitizers.
step "sanitizer build" scripts/build.sh build-asan -DVELTRANE_SANITIZE=ON -DVELTRANE_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=Debug -DVELTRANE_WERROR=ON
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
step "tests under sanitizers" ctest --test-dir build-asan --output-on-failure -j2 -LE office --timeout 900

if command -v clang++ >/dev/null && [ -x fuzz/run.sh ]; then
  step "fuzzing" fuzz/run.sh "${FUZZ_SECONDS:-15}"
fi

for script in tests/scripts/*.sh; do
  [ -x "$script" ] || continue
  step "$(basename "$script")" "$script" build/bin
done

echo
echo "stages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
