#!/usr/bin/env bash
# Builds the platform's test programs and the fuzz targets with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build tree of their own
# (TAMRO_SANITIZE, see cmake/TamroHelpers.cmake) and runs them: a use after
# free, an overflow or undefined behaviour fails the run. scripts/test.sh calls
# it after the main tests, while its Firebird server still runs; alone, the
# tests that need that server skip themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TAMRO_SANITIZE_BUILD_DIR:-$(pwd)/build-sanitize}
jobs=${TAMRO_JOBS:-$(nproc)}
started=$(date +%s)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMRO_SANITIZE=ON >/dev/null
IFS=";" read -r -a targets < "$build_dir/sanitized-targets.txt" || true
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"
built=$(date +%s)
status=0
ctest --test-dir "$build_dir" --label-regex '^sanitized$' --output-on-failure --parallel "$jobs" --timeout 900 "$@" ||
  status=$?
echo "test-sanitized: built in $((built - started)) s, ran in $(($(date +%s) - built)) s"
exit $status
