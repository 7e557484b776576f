#!/usr/bin/env bash
# Starts or stops a private Firebird 3 server on loopback for the tests.
#   firebird-server.sh start DIR   -> server running, DIR/env holds its settings
#   firebird-server.sh stop DIR
# The instance has its own configuration, security database and lock folder, so
# it never touches the machine's own server. Its administrator password is
# generated here and written only to DIR/env (mode 0600).
set -euo pipefail
action=${1:?start or stop}
dir=${2:?instance folder}
fb_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
server_bin=/usr/sbin/firebird
port=${TAMRO_FB_PORT:-3053}

stop_server() {
  if [ -f "$dir/server.pid" ]; then
    local pid
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
  fi
}

start_server() {
  mkdir -p "$dir/root" "$dir/lock" "$dir/data"
  chmod 700 "$dir"
  for item in plugins lib UDF firebird.msg plugins.conf fbtrace.conf; do
    ln -sfn "$fb_root/$item" "$dir/root/$item"
  done
  # The character-set module must be a real copy: reached through a link the
  # engine loads it but finds none of its character sets.
  rm -rf "$dir/root/intl"
  cp -rL "$fb_root/intl" "$dir/root/intl"
  cat > "$dir/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/root/security3.fdb
AuthServer = Srp, Legacy_Auth
AuthClient = Srp, Legacy_Auth
UserManager = Srp
WireCrypt = Enabled
ServerMode = Super
IpcName = TAMRO_TEST_$port
CONF
  : > "$dir/root/databases.conf"
  rm -f "$dir/root/security3.fdb"
  local password
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
  # The security database is made through the embedded engine of the instance.
  FIREBIRD=$dir/root FIREBIRD_LOCK=$dir/lock isql-fb -q >/dev/null <<SQL
create database '$dir/root/security3.fdb' user 'SYSDBA';
SQL
  FIREBIRD=$dir/root FIREBIRD_LOCK=$dir/lock isql-fb -q -user SYSDBA "$dir/root/security3.fdb" >/dev/null <<SQL
create user SYSDBA password '$password' using plugin Srp;
commit;
SQL
  FIREBIRD=$dir/root FIREBIRD_LOCK=$dir/lock setsid "$server_bin" </dev/null >"$dir/server.log" 2>&1 &
  echo $! > "$dir/server.pid"
  local ready=""
  for _ in $(seq 100); do
    if ISC_USER=SYSDBA ISC_PASSWORD=$password timeout 5 isql-fb -q -z "127.0.0.1/$port:$dir/root/security3.fdb" </dev/null >/dev/null 2>&1; then
      ready=1; break
    fi
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    echo "Le serveur Firebird de test n'a pas démarré:" >&2
    cat "$dir/server.log" >&2 || true
    stop_server
    exit 1
  fi
  umask 077
  cat > "$dir/env" <<ENV
export TAMRO_FB_SERVER=127.0.0.1/$port
export TAMRO_FB_DATA_DIR=$dir/data
export TAMRO_FB_ADMIN_USER=SYSDBA
export TAMRO_FB_ADMIN_PASSWORD=$password
ENV
}

case "$action" in
  start) start_server ;;
  stop) stop_server ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
