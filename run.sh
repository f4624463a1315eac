#!/usr/bin/env bash
# ./run.sh [program arguments...]
# Installs what is missing, builds, creates the demo database when missing and
# starts Trelix on it (embedded Firebird, no server needed).  The demo
# environment (settings, temporary files, lock files) lives in .demo/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd -P)

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what the demo runs (target demo: the program, the database creator,
# the stand-in service, the migration library); ./test.sh builds the rest.
cmake --build build --target demo

bin="$root/build/bin"
database="$bin/Dane/trelix.fdb"
demo="$root/.demo"

# Demo environment: common data folder (Trelix/Trelix.ini below it), TEMP,
# and the system settings folder holding Velgora/Trelix.conf.
mkdir -p "$demo/ProgramData" "$demo/tmp" "$demo/xdg/Velgora"
export ALLUSERSPROFILE="$demo/ProgramData"
export TEMP="$demo/tmp"
export XDG_CONFIG_DIRS="$demo/xdg"

settings="$demo/xdg/Velgora/Trelix.conf"
if [[ ! -f $settings ]]; then
  printf '[General]\nPath=%s/\nDataPath=%s\n' "$bin" "$database" >"$settings"
  echo "run.sh: wrote $settings"
fi

if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR="$demo/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

# Embedded Firebird keeps its lock files in /tmp/firebird, which only root
# (or the firebird group) may use.
if ((EUID != 0)) && [[ -z ${FIREBIRD_LOCK:-} ]]; then
  export FIREBIRD_LOCK="$demo/fblock"
  mkdir -p "$FIREBIRD_LOCK"
fi

if [[ ! -f $database ]]; then
  echo "run.sh: creating the demo database $database"
  mkdir -p "$bin/Dane"
  if ! "$bin/trelix-mkdb" "$database" --demo-records 2000; then
    rm -f "$database" # a half-made database would count as present next time
    echo "run.sh: could not create the demo database" >&2
    exit 1
  fi
fi

# Stand-in for the central service (tools/central): HTTPS on a free port of
# 127.0.0.1, certificates made once in .demo/central/, every request logged
# in .demo/central/requests.log, answers changed by
# .demo/central/scenario.json when that file exists (it is read again for
# every request). The program finds it through [opcje] UrlVel and CaFile of
# its ini file. It runs as long as the program; when it cannot start, the
# program starts anyway and sending fails with the program's own message.
central="$demo/central"
central_pid=
# shellcheck disable=SC2317 # called by the trap
stop_central() {
  [[ -n $central_pid ]] || return 0
  kill "$central_pid" 2>/dev/null || true
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$central_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$central_pid" 2>/dev/null || true
  wait "$central_pid" 2>/dev/null || true
  central_pid=
}
trap stop_central EXIT

start_central() {
  mkdir -p "$central" || return 1
  bash tools/central/certs.sh "$central" >/dev/null || return 1
  rm -f "$central/port"
  "$bin/trelix-central" --port 0 --bind 127.0.0.1 --port-file "$central/port" \
    --cert "$central/server.pem" --key "$central/server.key" \
    --log "$central/requests.log" --scenario "$central/scenario.json" \
    --updater "$root/tools/central/demo/updattx.sh" &
  central_pid=$!
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -s $central/port ]] && break
    kill -0 "$central_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [[ -s $central/port ]] || return 1
  mkdir -p "$ALLUSERSPROFILE/Trelix" || return 1
  "$bin/trelix-central" --write-ini "$ALLUSERSPROFILE/Trelix/Trelix.ini" \
    --url "localhost:$(<"$central/port")" --ca "$central/ca.pem" || return 1
  echo "run.sh: requests to the central service are logged in $central/requests.log"
}
if ! start_central; then
  stop_central
  echo "run.sh: the central service stand-in did not start; sending to the service will fail" >&2
fi

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
  echo "run.sh: no DISPLAY or WAYLAND_DISPLAY; the window needs a desktop session" >&2
  echo "run.sh: (for a look without one: xvfb-run ./run.sh)" >&2
fi

# The program runs as a child so that the stand-in can be stopped after it:
# with the signal dispositions and standard input it would have had under
# exec, SIGINT, SIGTERM and SIGHUP sent to run.sh passed on to it, and its
# exit status returned as run.sh's own.
(
  trap - INT QUIT
  exec "$bin/trelix" "$@"
) <&0 &
app_pid=$!
trap 'kill -INT "$app_pid" 2>/dev/null || true' INT
trap 'kill -TERM "$app_pid" 2>/dev/null || true' TERM
trap 'kill -HUP "$app_pid" 2>/dev/null || true' HUP
while kill -0 "$app_pid" 2>/dev/null; do
  wait "$app_pid" || true # returns early when a signal above arrives
done
status=0
wait "$app_pid" || status=$?
exit "$status"
