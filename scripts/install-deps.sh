#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need.
# Idempotent: only missing packages are installed; quiet when all is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6 libqt6svg6-dev qt6-charts-dev qt6-pdf-dev
  # the web window's browser (Chromium through Qt WebEngine)
  qt6-webengine-dev
  # the pictures of buttons, menus and windows: the icon theme the programs fall back on
  breeze-icon-theme
  libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libqscintilla2-qt6-dev
  # the alerts' sounds
  qt6-multimedia-dev
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2 firebird3.0-common
  libcrypto++-dev libzip-dev zlib1g-dev libcurl4-openssl-dev libssl-dev
  libldap-dev libical-dev libxlsxwriter-dev libzint-dev
  libhunspell-dev hunspell-fr
  # outside databases: the driver manager, Qt's ODBC driver, the Access (MDBTools) and SQLite drivers
  unixodbc unixodbc-dev odbcinst libqt6sql6-odbc odbc-mdbtools libsqliteodbc
  python3 python3-pyftpdlib python3-aiosmtpd poppler-utils
  clang-format
  # the toolkit's own French texts (file dialogs, standard buttons)
  qt6-translations-l10n
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# The outside-data layer names its drivers MDBTools and SQLite3: register
# them with the driver manager when a package's own registration is missing.
register_odbc_drivers() {
  command -v odbcinst >/dev/null || return 0
  local name library
  for pair in "MDBTools:libmdbodbc.so" "SQLite3:libsqlite3odbc.so"; do
    name=${pair%%:*}
    library=${pair#*:}
    odbcinst -q -d -n "$name" >/dev/null 2>&1 && continue
    printf '[%s]\nDescription=%s ODBC driver\nDriver=%s\nSetup=%s\nFileUsage=1\n' "$name" "$name" "$library" "$library" |
      $SUDO odbcinst -i -d -r >/dev/null
  done
}

if [ ${#missing[@]} -eq 0 ]; then
  register_odbc_drivers
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
# The server package asks for an administrator password; the answer is left empty
# so that it generates one of its own, which the test script reads back.
echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
register_odbc_drivers
