#!/usr/bin/env bash
# Builds everything and runs every test. Starts a private Firebird server on
# loopback for the tests that need several attachments, accounts or services,
# and stops it again. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

# The format is checked first but does not stop the tests: both results are shown.
format_status=0
bash scripts/check-format.sh || format_status=$?

build_dir=${TAMRO_BUILD_DIR:-$root/build}
jobs=${TAMRO_JOBS:-$(nproc)}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --parallel "$jobs"

server_dir=$(mktemp -d /tmp/tamro-fbserver.XXXXXX)
cleanup() { bash scripts/firebird-server.sh stop "$server_dir" || true; rm -rf "$server_dir"; }
trap cleanup EXIT
# The server script writes the address and the administrator account it made.
bash scripts/firebird-server.sh start "$server_dir"
# shellcheck disable=SC1091
source "$server_dir/env"

ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 900

if [ -x scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "$build_dir"
fi

# The platform's tests and the fuzz targets' inputs (the corpus just gathered
# too) once more, built with the address and undefined-behaviour sanitizers.
bash scripts/test-sanitized.sh

if [ "$format_status" -ne 0 ]; then
  echo "test.sh: some C++ files are not formatted (see check-format above)" >&2
  exit "$format_status"
fi
