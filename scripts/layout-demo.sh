#!/usr/bin/env bash
# Lays out a demonstration installation from a build folder and prints the
# application folder: the Launcher "Tamro", System/Core/Tamro_Core with its
# Tamro_Server.ini and Tamro_Install.ini, the resources folder Ressources-0
# and the embedded demonstration database, created once.
#   scripts/layout-demo.sh BUILD_DIR
# TAMRO_APP_DIR chooses the application folder (default BUILD_DIR/demo-app).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
app_dir=${TAMRO_APP_DIR:-$build_dir/demo-app}
mkdir -p "$app_dir"
app_dir=$(cd "$app_dir" && pwd)
core_dir="$app_dir/System/Core"
resources="$app_dir/Ressources-0"

for program in "$build_dir/tools/launcher/Tamro" "$build_dir/core/shell/Tamro_Core" "$build_dir/db/tamro-db"; do
  if [ ! -x "$program" ]; then
    echo "Programme manquant : $program" >&2
    exit 1
  fi
done

mkdir -p "$core_dir" "$app_dir/Data"
for folder in Etats Files Plugins TMP Update Scripts system Aide "Tableaux de bord"; do
  mkdir -p "$resources/$folder"
done
# Copies, not links: the programs find their ini files beside their own path.
install -m 0755 "$build_dir/tools/launcher/Tamro" "$app_dir/Tamro"
install -m 0755 "$build_dir/core/shell/Tamro_Core" "$core_dir/Tamro_Core"

database="$app_dir/Data/TAMRO_DEMO.FDB"
if [ ! -f "$database" ]; then
  # tamro-db writes the installation settings (pre-login password, pass
  # phrases) where the main application reads them: beside Tamro_Server.ini.
  TAMRO_INSTALL_INI="$core_dir/Tamro_Install.ini" "$build_dir/db/tamro-db" create "$database" >&2
  TAMRO_INSTALL_INI="$core_dir/Tamro_Install.ini" "$build_dir/db/tamro-db" demo "$database" >&2
fi

server_ini="$core_dir/Tamro_Server.ini"
if [ ! -f "$server_ini" ]; then
  # The installation's ini files are Windows-1252 text.
  printf '[SERVER]\r\nPathperso0=%s\r\nAliasperso0=Base de démonstration\r\nAL0=1\r\nDemo0=1\r\n\r\n[server]\r\npelmor=35\r\n' \
    "$database" | iconv -f UTF-8 -t WINDOWS-1252 > "$server_ini"
fi

echo "$app_dir"
