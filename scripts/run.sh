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

if [ -x scripts/layout-demo.sh ]; then
  app_dir=$(bash scripts/layout-demo.sh "$build_dir")
  exec "$app_dir/Tamro" "$@"
fi

# The Launcher and the main application are not built yet: create the demo
# database with the schema tool, which is the entry point that exists.
demo_db=${TAMRO_DEMO_DB:-$root/demo/TAMRO_DEMO.FDB}
mkdir -p "$(dirname "$demo_db")"
if [ -x "$build_dir/db/tamro-db" ]; then
  if [ ! -f "$demo_db" ]; then
    "$build_dir/db/tamro-db" create "$demo_db"
    "$build_dir/db/tamro-db" demo "$demo_db"
  fi
  echo "The main application is not built yet; the demo database is ready at $demo_db." >&2
  "$build_dir/db/tamro-db" version "$demo_db"
else
  echo "Nothing to run yet: the main application and the schema tool are not built." >&2
fi
