#!/usr/bin/env bash
# The tests' own PostgreSQL server, one for a whole test run:
#   pg-server.sh start <folder> [<stage command>...]
#   pg-server.sh stop <folder>
# start makes a fresh cluster in <folder>/data (a server left by an earlier
# run is stopped and its data removed first), listens only on a Unix socket
# in <folder>, trusts every local connection, and makes the template
# database quilla_stage from which each test copies its own. The stage
# command, when given, fills the template: it gets the template's connection
# string in place of an argument @CONNECTION@ (or as its last argument). Without one the template stays empty.
# The server refuses to run as root, so under root it runs as the account
# the setup script makes; under any other account, as that account.
set -euo pipefail

account=quillapg
template=quilla_stage
limit=60   # seconds the server may take to start or stop

[ $# -ge 2 ] || { echo "usage: $0 start|stop <folder> [<stage command>...]" >&2; exit 2; }
action=$1
folder=$(realpath -m "$2")
shift 2
data=$folder/data
log=$folder/server.log

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/pg_ctl" ] || { echo "pg-server: no PostgreSQL server installed (run scripts/setup.sh)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$account" -- "$@"
  else
    "$@"
  fi
}

log_tail() {
  if [ -f "$log" ]; then
    echo "--- last lines of $log:" >&2
    tail -n 30 "$log" >&2
  fi
}

# Stops the server running on <folder>/data, if any: politely first, then by
# killing its postmaster (named in its pid file); waits until it has gone.
stop_server() {
  [ -f "$data/postmaster.pid" ] || return 0
  local pid
  pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null || true)
  (cd / && as_server "$bin/pg_ctl" -D "$data" stop -m fast -w -t "$limit") >/dev/null 2>&1 ||
    (cd / && as_server "$bin/pg_ctl" -D "$data" stop -m immediate -w -t 10) >/dev/null 2>&1 || true
  # Only a process that is a postmaster of this data folder is killed: the
  # pid may have been given to another process since.
  if [[ "$pid" =~ ^[0-9]+$ ]] && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$data"; then
    kill -KILL "$pid" 2>/dev/null || true
    local end=$((SECONDS + limit))
    while kill -0 "$pid" 2>/dev/null; do
      [ $SECONDS -lt $end ] || { echo "pg-server: postmaster $pid did not end" >&2; return 1; }
      sleep 0.1
    done
  fi
  rm -f "$data/postmaster.pid"
}

case $action in
start)
  id -u "$account" >/dev/null 2>&1 || [ "$(id -u)" -ne 0 ] ||
    { echo "pg-server: no account $account (run scripts/setup.sh)" >&2; exit 1; }
  # The socket's path has room for about a hundred bytes.
  socket="$folder/.s.PGSQL.5432"
  [ ${#socket} -lt 100 ] || { echo "pg-server: socket path too long: $socket" >&2; exit 1; }
  stop_server
  rm -rf "$data"
  mkdir -p "$folder"
  rm -f "$log" "$socket" "$socket.lock"
  if [ "$(id -u)" -eq 0 ]; then
    chown "$account:" "$folder"
    as_server test -w "$folder" ||
      { echo "pg-server: account $account cannot reach $folder (a folder on its way is closed to it)" >&2; exit 1; }
  fi
  chmod 0755 "$folder"
  cd "$folder"
  if ! as_server "$bin/initdb" -D "$data" -U "$account" --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
      >"$folder/initdb.log" 2>&1; then
    echo "pg-server: initdb failed:" >&2
    tail -n 30 "$folder/initdb.log" >&2
    exit 1
  fi
  # Quick and small: nothing of a test run needs to survive a crash.
  cat >>"$data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$folder'
port = 5432
max_connections = 200
shared_buffers = 32MB
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
  if ! as_server "$bin/pg_ctl" -D "$data" -l "$log" -w -t "$limit" start >/dev/null 2>&1; then
    echo "pg-server: the server did not start (waited at most $limit s)" >&2
    log_tail
    stop_server || true
    exit 1
  fi
  psql() { "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder" -U "$account" "$@"; }
  PGCONNECT_TIMEOUT=5 psql -d postgres -c "CREATE DATABASE $template" || { log_tail; exit 1; }
  if [ $# -gt 0 ]; then
    # The connection string takes the place of an argument @CONNECTION@,
    # or comes last when there is none.
    connection="Provider=PostgreSQL;Data Source=$folder;Initial Catalog=$template;User ID=$account;Password="
    command=()
    placed=
    for arg in "$@"; do
      if [ "$arg" = "@CONNECTION@" ]; then command+=("$connection"); placed=1; else command+=("$arg"); fi
    done
    [ -n "$placed" ] || command+=("$connection")
    "${command[@]}" || { echo "pg-server: the stage command failed: $*" >&2; exit 1; }
  fi
  # No one connects to the template from now on: a database is copied from
  # it only while nobody is connected to it.
  PGCONNECT_TIMEOUT=5 psql -d postgres -c "ALTER DATABASE $template WITH IS_TEMPLATE true ALLOW_CONNECTIONS false" ||
    { log_tail; exit 1; }
  echo "pg-server: running on $folder"
  ;;
stop)
  stop_server || { log_tail; exit 1; }
  # The cluster is made afresh by the next start: only its logs are kept.
  rm -rf "$data"
  ;;
*)
  echo "usage: $0 start|stop <folder> [<stage command>...]" >&2
  exit 2
  ;;
esac
