#!/usr/bin/env bash
# Builds the system, lays out a demo installation with its embedded database
# (created once) and starts the main application through the Launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
build_dir=${TAMRO_BUILD_DIR:-$root/build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

# The demo installation (Launcher, Tamro_Core, ini files, resources folder and
# the embedded demo database, created once), then the Launcher starts the
# main application. Log in with the demo adviser "cmartin", password "mosu".
app_dir=$(bash scripts/layout-demo.sh "$build_dir")
exec "$app_dir/Tamro" "$@"
