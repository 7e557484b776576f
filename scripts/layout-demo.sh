#!/usr/bin/env bash
# Lays out a demonstration installation from a build folder and prints the
# application folder: the Launcher "Tamro", System/Core/Tamro_Core with its
# Tamro_Server.ini, Tamro_Install.ini and the administrators' Tamro_Admin.ini
# (mode 0640, here the demo user's own), the utilities beside it
# (RUO_Maintenance, Fenwa, Galvo, Dornel, Muskat, WYN) with the ini files they
# read, the embedded engine's configuration beside the programs (several
# programs share the database file), the resources folder Ressources-0 and
# the embedded demonstration database, created once.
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

for program in "$build_dir/tools/launcher/Tamro" "$build_dir/shell/Tamro_Core" "$build_dir/db/tamro-db"; do
  if [ ! -x "$program" ]; then
    echo "Programme manquant : $program" >&2
    exit 1
  fi
done

mkdir -p "$core_dir" "$app_dir/Data"
for folder in Etats Files Plugins TMP Update Scripts system Aide "Tableaux de bord"; do
  mkdir -p "$resources/$folder"
done
# The resources the modules ship (the web window's local help pages...).
source_dir=$(cd "$(dirname "$0")/.." && pwd)
for module_resources in "$source_dir"/modules/*/resources; do
  [ -d "$module_resources" ] && cp -R "$module_resources"/. "$resources"/
done
# The demonstration's own resources (report templates of the contact windows...).
cp -R "$source_dir/db/demo/Ressources"/. "$resources"/
# The outside source the generic import wizard's demonstration reads ("Fichier SQLite").
python3 "$source_dir/modules/analysis/demo/make_import_source.py" "$resources/Import/import-demo.db"
# Copies, not links: the programs find their ini files beside their own path.
install -m 0755 "$build_dir/tools/launcher/Tamro" "$app_dir/Tamro"
install -m 0755 "$build_dir/shell/Tamro_Core" "$core_dir/Tamro_Core"
for utility in ruo_maintenance/RUO_Maintenance fenwa/Fenwa galvo/Galvo dornel/Dornel muskat/Muskat; do
  if [ -x "$build_dir/tools/$utility" ]; then
    install -m 0755 "$build_dir/tools/$utility" "$core_dir/$(basename "$utility")"
  fi
done
# WYN beside them uses the installation's engine configuration below, so it
# opens the demo database while the application runs.
if [ -x "$build_dir/admintool/shell/WYN" ]; then
  install -m 0755 "$build_dir/admintool/shell/WYN" "$core_dir/WYN"
fi

# The embedded engine takes its configuration from the programs' folder
# (they point FIREBIRD there when it holds firebird.conf): the shared
# multi-process mode, so a second Tamro_Core and RUO_Maintenance open the
# database while the application runs. The character-set module must be a
# real copy: reached through a link the engine finds none of its sets.
fb_root=${TAMRO_FB_SYSTEM_ROOT:-/usr/lib/x86_64-linux-gnu/firebird/3.0}
if [ ! -f "$core_dir/firebird.conf" ]; then
  printf '# The embedded engine of this installation: several programs share a\n# database file (the application, a second copy of it, RUO_Maintenance).\nServerMode = SuperClassic\n' \
    > "$core_dir/firebird.conf"
fi
if [ ! -f "$core_dir/intl/fbintl.conf" ]; then
  rm -rf "$core_dir/intl"
  cp -rL "$fb_root/intl" "$core_dir/intl"
fi

database="$app_dir/Data/TAMRO_DEMO.FDB"
if [ ! -f "$database" ]; then
  # tamro-db writes the installation settings (pre-login password, pass
  # phrases) where the main application reads them, beside Tamro_Server.ini,
  # and the server administrator's account in Tamro_Admin.ini beside them.
  TAMRO_INSTALL_INI="$core_dir/Tamro_Install.ini" "$build_dir/db/tamro-db" create "$database" >&2
  TAMRO_INSTALL_INI="$core_dir/Tamro_Install.ini" "$build_dir/db/tamro-db" demo "$database" >&2
else
  # A demo database made by an earlier build gets the schema scripts added since.
  TAMRO_INSTALL_INI="$core_dir/Tamro_Install.ini" "$build_dir/db/tamro-db" upgrade "$database" >&2
  # A layout made before the administrator's account had a file of its own:
  # the demo step (which loads nothing twice) writes it and takes the
  # password out of Tamro_Install.ini.
  if [ ! -f "$core_dir/Tamro_Admin.ini" ]; then
    TAMRO_INSTALL_INI="$core_dir/Tamro_Install.ini" "$build_dir/db/tamro-db" demo "$database" >&2
  fi
fi

server_ini="$core_dir/Tamro_Server.ini"
if [ ! -f "$server_ini" ]; then
  # The installation's ini files are Windows-1252 text.
  printf '[SERVER]\r\nPathperso0=%s\r\nAliasperso0=Base de démonstration\r\nAL0=1\r\nDemo0=1\r\n\r\n[server]\r\npelmor=35\r\n' \
    "$database" | iconv -f UTF-8 -t WINDOWS-1252 > "$server_ini"
fi

# The utilities' own ini files: Fenwa reads RUO_Server.ini beside itself
# (Pathperso0), RUO_Maintenance the one under Appli/System/Core below its
# folder (PathPerso) and Muskat the Tamro_Server.ini there (PathPerso0...),
# each with Tamro_Install.ini and Tamro_Admin.ini in the same folder.
maintenance_dir="$core_dir/Appli/System/Core"
mkdir -p "$maintenance_dir"
ln -sfn ../../../Tamro_Install.ini "$maintenance_dir/Tamro_Install.ini"
ln -sfn ../../../Tamro_Admin.ini "$maintenance_dir/Tamro_Admin.ini"
for utility_ini in "$core_dir/RUO_Server.ini" "$maintenance_dir/RUO_Server.ini"; do
  if [ ! -f "$utility_ini" ]; then
    printf '[SERVER]\r\nPathPerso=%s\r\nPathperso0=%s\r\n' "$database" "$database" \
      | iconv -f UTF-8 -t WINDOWS-1252 > "$utility_ini"
  fi
done

muskat_ini="$maintenance_dir/Tamro_Server.ini"
if [ ! -f "$muskat_ini" ]; then
  printf '[SERVER]\r\nPathPerso0=%s\r\n' "$database" | iconv -f UTF-8 -t WINDOWS-1252 > "$muskat_ini"
fi

echo "$app_dir"
