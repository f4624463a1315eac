#!/usr/bin/env bash
# A private, throw-away Firebird 3 server on 127.0.0.1, without systemd.
#
#   tools/fbserver.sh start DIR PORT   prepare DIR, start the server, wait until
#                                      it answers, check WIN1250 through it and
#                                      print TRELIX_TEST_SERVER=... and
#                                      TRELIX_TEST_SYSDBA_PASSWORD=... lines
#   tools/fbserver.sh stop DIR         stop the server started in DIR
#   tools/fbserver.sh restart DIR      stop the server of DIR (if it runs) and
#                                      start it again with the same
#                                      configuration, users and password
#
# DIR holds firebird.conf, databases.conf, plugins.conf, a copy of the
# character-set library (intl/), a fresh security database with a random
# SYSDBA password (also in DIR/sysdba.password), the lock folder, server.pid,
# server.log and server.env (the printed lines).  The engine finds its
# configuration and intl/ through FIREBIRD=DIR; plugins and messages come from
# the system installation.  The server's own log is the system Firebird log
# (/var/log/firebird/firebird3.0.log), when it may write there.
set -euo pipefail

FB_SERVER=/usr/sbin/firebird
FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
FB_SYSTEM_SECURITY=/var/lib/firebird/3.0/system/security3.fdb
FB_SECURITY_SQL=/usr/share/firebird/3.0/security.sql
FB_SYSTEM_LOG=/var/log/firebird/firebird3.0.log
START_TIMEOUT=20 # seconds until the port must answer
STOP_TIMEOUT=15  # seconds before SIGTERM becomes SIGKILL

# Files that start removes from an earlier run in DIR (nothing else is touched).
MANAGED=(firebird.conf databases.conf plugins.conf intl lock security3.fdb
  sysdba.password server.pid server.log server.env selfcheck)

die() {
  echo "fbserver: $*" >&2
  exit 1
}

usage() {
  echo "usage: $0 start DIR PORT | stop DIR | restart DIR" >&2
  exit 2
}

# Client tools run with the system client configuration, never with the
# private server's (a caller's FIREBIRD would point them elsewhere).
client() {
  env -u FIREBIRD "$@"
}

# Embedded engine working on DIR's own configuration and lock folder.
embedded() {
  env FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" "$@"
}

# True when PID exists and is not a zombie.
alive() {
  local pid=$1 stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != Z ]]
}

# True when PID is a Firebird server started with FIREBIRD=DIR.
our_server() {
  local pid=$1 argv0
  alive "$pid" || return 1
  argv0=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1) || return 1
  [[ $argv0 == "$FB_SERVER" ]] || return 1
  # environ is readable only by the same user (or root); without it the
  # command line has to do.
  if [[ -r /proc/$pid/environ ]]; then
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$dir"
  fi
}

port_answers() {
  (: <"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

stop_pid() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < STOP_TIMEOUT * 10; i++)); do
    alive "$pid" || return 0
    sleep 0.1
  done
  echo "fbserver: server $pid ignored SIGTERM, killing it" >&2
  kill -KILL "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    alive "$pid" || return 0
    sleep 0.1
  done
  die "server $pid does not end"
}

# Stops the server recorded in DIR/server.pid, if it still runs.
stop_recorded() {
  local pid
  [[ -f $dir/server.pid ]] || return 0
  pid=$(<"$dir/server.pid")
  if [[ $pid =~ ^[0-9]+$ ]] && our_server "$pid"; then
    echo "fbserver: stopping server $pid ($dir)" >&2
    stop_pid "$pid"
  else
    echo "fbserver: the server recorded in $dir ($pid) no longer runs" >&2
  fi
  rm -f "$dir/server.pid"
}

show_logs() {
  if [[ -s $dir/server.log ]]; then
    echo "--- $dir/server.log" >&2
    tail -n 20 "$dir/server.log" >&2
  fi
  if [[ -r $FB_SYSTEM_LOG ]]; then
    echo "--- last lines of $FB_SYSTEM_LOG" >&2
    tail -n 20 "$FB_SYSTEM_LOG" >&2
  fi
}

# Random password of letters and digits (safe in SQL, shell and conf files).
new_password() {
  local raw
  raw=$(head -c 48 /dev/urandom | base64 -w 0)
  raw=${raw//[^A-Za-z0-9]/}
  printf '%s' "${raw:0:24}"
}

make_security_db() {
  # A fresh copy of Debian's security database; a user who may not read it
  # (it belongs to the firebird group) gets one built from Firebird's script.
  if [[ -r $FB_SYSTEM_SECURITY ]]; then
    cp "$FB_SYSTEM_SECURITY" "$dir/security3.fdb"
  else
    [[ -r $FB_SECURITY_SQL ]] || die "neither $FB_SYSTEM_SECURITY nor $FB_SECURITY_SQL is readable"
    printf "create database '%s';\n" "$dir/security3.fdb" >"$dir/selfcheck/create-security.sql"
    embedded isql-fb -q -user SYSDBA -i "$dir/selfcheck/create-security.sql" >&2 ||
      die "cannot create $dir/security3.fdb"
    embedded isql-fb -q -user SYSDBA -i "$FB_SECURITY_SQL" "$dir/security3.fdb" >&2 ||
      die "cannot fill $dir/security3.fdb from $FB_SECURITY_SQL"
  fi
  chmod 600 "$dir/security3.fdb"
  printf "create or alter user SYSDBA password '%s';\ncommit;\n" "$password" \
    >"$dir/selfcheck/password.sql"
  embedded isql-fb -q -user SYSDBA -i "$dir/selfcheck/password.sql" "$dir/security3.fdb" >&2 ||
    die "cannot set the SYSDBA password in $dir/security3.fdb"
  rm -f "$dir/selfcheck/password.sql"
}

write_config() {
  cat >"$dir/firebird.conf" <<EOF
# Private test server (tools/fbserver.sh); loopback only.
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $dir/security3.fdb
ServerMode = Super
AuthServer = Srp
UserManager = Srp
UdfAccess = None
EOF
  cat >"$dir/databases.conf" <<EOF
security.db = $dir/security3.fdb
EOF
  cp -L "$FB_LIB/plugins.conf" "$dir/plugins.conf"
  # The engine looks for its character sets in \$FIREBIRD/intl; the library
  # must be a real copy there (a symbolic link leaves WIN1250 "not defined").
  mkdir -p "$dir/intl"
  cp -L "$FB_LIB/intl/libfbintl.so" "$FB_LIB/intl/fbintl.conf" "$dir/intl/"
}

launch() {
  # setsid: own session, so a Ctrl-C in the caller's terminal does not reach
  # it; the caller stops it.  The inner shell writes its own PID (which exec
  # hands to the server) and closes inherited descriptors, so nobody waiting
  # for the end of a pipe waits for the server.
  # shellcheck disable=SC2016 # expanded by the inner shell
  FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" setsid bash -c '
    echo $$ >"$1"
    cd "${1%/*}" || exit 1
    for fd in /proc/$$/fd/*; do
      fd=${fd##*/}
      if ((fd > 2)); then eval "exec $fd>&-"; fi
    done
    exec "$2"' fbserver "$dir/server.pid" "$FB_SERVER" \
    </dev/null >>"$dir/server.log" 2>&1 &

  local i pid=
  for ((i = 0; i < 50; i++)); do
    [[ -s $dir/server.pid ]] && pid=$(<"$dir/server.pid") && [[ $pid =~ ^[0-9]+$ ]] && break
    sleep 0.1
  done
  [[ -n $pid ]] || die "the server did not start (no $dir/server.pid)"

  for ((i = 0; i < START_TIMEOUT * 5; i++)); do
    if ! alive "$pid"; then
      show_logs
      die "the server (pid $pid) ended while starting"
    fi
    if client env ISC_USER=SYSDBA ISC_PASSWORD="$password" \
      fbsvcmgr "127.0.0.1/$port:service_mgr" -info_server_version >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.2
  done
  show_logs
  client env ISC_USER=SYSDBA ISC_PASSWORD="$password" \
    fbsvcmgr "127.0.0.1/$port:service_mgr" -info_server_version >&2 || true
  stop_pid "$pid"
  rm -f "$dir/server.pid"
  die "the server did not answer on 127.0.0.1:$port within ${START_TIMEOUT} s"
}

# Creates a WIN1250 database through the server, connects with lc_ctype
# WIN1250 and has the server upper-case Polish letters: this fails when the
# server cannot load its character sets.
check_win1250() {
  local db="$dir/selfcheck/check.fdb" out
  local lower=$'\xb9\xb3\xbf\x9c\xe6' upper=$'\xa5\xa3\xaf\x8c\xc6' # ąłżść ĄŁŻŚĆ
  rm -f "$db"
  printf "create database '127.0.0.1/%s:%s' user 'SYSDBA' password '%s' default character set WIN1250;\n" \
    "$port" "$db" "$password" >"$dir/selfcheck/create.sql"
  out=$(client isql-fb -q -ch WIN1250 -i "$dir/selfcheck/create.sql" 2>&1) || {
    printf '%s\n' "$out" >&2
    return 1
  }
  printf "select '<'||upper('%s')||'>' from rdb\$database;\ndrop database;\n" "$lower" \
    >"$dir/selfcheck/upper.sql"
  out=$(client env ISC_USER=SYSDBA ISC_PASSWORD="$password" \
    isql-fb -q -ch WIN1250 -i "$dir/selfcheck/upper.sql" "127.0.0.1/$port:$db" 2>&1) || {
    printf '%s\n' "$out" >&2
    return 1
  }
  if ! LC_ALL=C grep -qF "<$upper>" <<<"$out"; then
    printf '%s\n' "$out" >&2
    return 1
  fi
}

cmd_start() {
  if ! [[ $port =~ ^[1-9][0-9]{0,4}$ ]] || ((port > 65535)); then
    die "bad port: $port"
  fi
  local tool
  for tool in "$FB_SERVER" isql-fb fbsvcmgr; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing; run scripts/setup.sh"
  done

  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd -P)
  [[ $dir != *[\'\"$'\n']* ]] || die "the folder name must not contain quotes or line breaks: $dir"

  # A folder left from an earlier run: stop its server, drop its files.
  stop_recorded
  local f
  for f in "${MANAGED[@]}"; do
    rm -rf "${dir:?}/$f"
  done

  if port_answers "$port"; then
    die "port $port on 127.0.0.1 is already in use"
  fi

  mkdir -p "$dir/lock"
  mkdir -m 700 "$dir/selfcheck" # its scripts carry the password
  : >"$dir/server.log"
  password=$(new_password)
  (
    umask 077
    printf '%s\n' "$password" >"$dir/sysdba.password"
  )
  write_config
  make_security_db
  launch

  if ! check_win1250; then
    show_logs
    cmd_stop
    die "WIN1250 does not work through the server on port $port"
  fi

  (
    umask 077
    {
      echo "TRELIX_TEST_SERVER=127.0.0.1/$port"
      echo "TRELIX_TEST_SYSDBA_PASSWORD=$password"
    } | tee "$dir/server.env"
  )
  echo "fbserver: server $(<"$dir/server.pid") listens on 127.0.0.1:$port ($dir)" >&2
}

cmd_restart() {
  [[ -f $dir/firebird.conf && -f $dir/sysdba.password ]] ||
    die "$dir holds no server started by this script"
  dir=$(cd "$dir" && pwd -P)
  port=$(sed -n 's/^RemoteServicePort = \([0-9]*\)$/\1/p' "$dir/firebird.conf")
  [[ $port =~ ^[1-9][0-9]{0,4}$ ]] || die "no port in $dir/firebird.conf"
  password=$(<"$dir/sysdba.password")
  stop_recorded
  launch
  echo "fbserver: server $(<"$dir/server.pid") listens again on 127.0.0.1:$port ($dir)" >&2
}

cmd_stop() {
  [[ -d $dir ]] || return 0
  dir=$(cd "$dir" && pwd -P)
  if [[ ! -f $dir/server.pid ]]; then
    echo "fbserver: no server recorded in $dir" >&2
    return 0
  fi
  stop_recorded
}

(($# >= 2)) || usage
action=$1
dir=$2
port=
password=
case $action in
  start)
    (($# == 3)) || usage
    port=$3
    cmd_start
    ;;
  stop)
    (($# == 2)) || usage
    cmd_stop
    ;;
  restart)
    (($# == 2)) || usage
    cmd_restart
    ;;
  *) usage ;;
esac
