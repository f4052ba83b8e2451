#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when everything is present it says nothing and touches nothing.
set -euo pipefail

PACKAGES=(
  # build tools
  g++ cmake ninja-build pkg-config ccache
  # tests and benchmarks; valgrind looks for reads of freed memory
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # a clock set ahead or behind for the program alone, in tests and benchmarks
  faketime libfaketime
  # database, drawing, text, display, images, compression, printing
  libsqlite3-dev libcairo2-dev libpango1.0-dev libsdl2-dev libx11-dev libjpeg-dev zlib1g-dev
  libcups2-dev
  # the database server's client library (the server engine of platform/db)
  # and a server the tests start themselves
  libpq-dev postgresql
  # the news pane's page fetcher (HTTP and HTTPS); openssl makes its tests' certificates
  libcurl4-openssl-dev openssl
  # a CJK font for the Chinese user interface, and colour emoji for what is
  # typed or pasted into names and remarks
  fonts-wqy-zenhei fonts-noto-color-emoji
  # Unihan readings for the pinyin quick-code table, generated at build time
  unicode-data bzip2
  # pdftotext and pdftoppm, to read printed documents back in tests
  poppler-utils
  # a spreadsheet program's converter (ssconvert, no display needed), to open
  # and save exported grids again in tests as a spreadsheet does
  gnumeric
  # a print server the tests start themselves, its client commands, its
  # filters and the drivers of its queues (a PostScript queue on A4, a PDF
  # queue on Letter)
  cups-daemon cups-client cups-filters printer-driver-cups-pdf
  # a database server the tests start themselves (never the machine's own
  # cluster, which the package starts), and its client library
  postgresql libpq-dev
  # the database shell, to look into the staged databases
  sqlite3
  # a plain X server and typed keys, to use the program as a cashier would;
  # screen dumps of it read back with python3
  xvfb xdotool x11-apps x11-utils python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The tests' database server runs as this account: the server refuses to run as root.
account=quillapg
id -u "$account" >/dev/null 2>&1 && account=
[ ${#missing[@]} -eq 0 ] && [ -z "$account" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  [ ${#missing[@]} -eq 0 ] || echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
  [ -z "$account" ] || echo "setup: missing account: $account (run as root to make it)" >&2
  exit 1
fi
if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ -n "$account" ]; then
  echo "setup: making the account $account"
  useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$account"
fi
