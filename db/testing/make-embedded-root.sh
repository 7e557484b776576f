#!/usr/bin/env bash
# Makes the Firebird root of the tests' embedded engine:
#   make-embedded-root.sh DIR
# DIR gets its own firebird.conf (the engine's default mode, its own security
# database), a copy of the character-set module, the security database and a
# lock folder, so account management in the tests never meets the machine's
# own server holding its security database. Kept when already made.
set -euo pipefail
dir=${1:?root folder}
fb_root=${TAMRO_FB_SYSTEM_ROOT:-/usr/lib/x86_64-linux-gnu/firebird/3.0}
if [ -f "$dir/ready" ]; then
  exit 0
fi
rm -rf "$dir"
mkdir -p "$dir/lock"
# The character-set module must be a real copy: reached through a link the
# engine loads it but finds none of its character sets.
cp -rL "$fb_root/intl" "$dir/intl"
cat > "$dir/firebird.conf" <<CONF
SecurityDatabase = $dir/security3.fdb
UserManager = Srp
CONF
: > "$dir/databases.conf"
FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock isql-fb -q >/dev/null <<SQL
create database '$dir/security3.fdb' user 'SYSDBA';
SQL
# The first account makes the user manager's tables; the embedded engine
# checks no password, so this one is never used to log in.
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock isql-fb -q -user SYSDBA "$dir/security3.fdb" >/dev/null <<SQL
create user SYSDBA password '$password' using plugin Srp;
commit;
SQL
test -f "$dir/security3.fdb"
: > "$dir/ready"
