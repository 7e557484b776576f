#!/usr/bin/env bash
# Builds the system, lays out a demo installation with its embedded database
# (created once) and starts the main application through the Launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
build_dir=${TAMRO_BUILD_DIR:-$root/build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# TAMRO_JOBS limits the build's parallel jobs, as for scripts/test.sh.
cmake --build "$build_dir" --parallel "${TAMRO_JOBS:-$(nproc)}"

# The demo installation (Launcher, Tamro_Core, ini files, resources folder and
# the embedded demo database, created once), then the Launcher starts the
# main application. Log in with the demo adviser "cmartin", password "mosu".
app_dir=$(bash scripts/layout-demo.sh "$build_dir")
core_program="$app_dir/System/Core/Tamro_Core"

# The Launcher starts Tamro_Core detached and ends: this script waits for
# the main application itself, so it returns when the application closes
# and Ctrl+C stops it. The processes are found by their program file, so
# another installation's Tamro_Core is never waited on nor stopped.
core_pids() {
  local entry
  for entry in /proc/[0-9]*; do
    if [ "$(readlink "$entry/exe" 2>/dev/null)" = "$core_program" ]; then
      echo "${entry#/proc/}"
    fi
  done
}

# The embedded engine catches SIGTERM for its own shut-down and the
# application goes on: after a few seconds the processes are killed.
stop_core() {
  local pids
  pids=$(core_pids)
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    for _ in $(seq 30); do
      # shellcheck disable=SC2086
      kill -0 $pids 2>/dev/null || break
      sleep 0.1
    done
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
  fi
  exit 130
}
trap stop_core INT TERM

"$app_dir/Tamro" "$@"
# The Launcher may still be starting it: give it a few seconds to appear.
for _ in $(seq 100); do
  [ -n "$(core_pids)" ] && break
  sleep 0.1
done
while [ -n "$(core_pids)" ]; do
  sleep 0.5
done
