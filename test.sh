#!/usr/bin/env bash
# ./test.sh [--sanitize] [ctest arguments...]
# Installs what is missing, builds, starts a throw-away Firebird server on
# 127.0.0.1 and runs every test with ctest (extra arguments go to ctest,
# e.g. ./test.sh -R db).  Exits with ctest's status.
# --sanitize (or TRELIX_SANITIZE=1) builds in build-asan with the address and
# undefined-behaviour sanitizers and runs the tests there.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
root=$(pwd -P)

sanitize=${TRELIX_SANITIZE:-0}
if [[ ${1:-} == --sanitize ]]; then
  sanitize=1
  shift
fi

bash scripts/setup.sh

if [[ $sanitize == 1 ]]; then
  build=build-asan
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRELIX_SANITIZE=ON
  # Reports from Qt's and the Firebird client's own code are suppressed in
  # tools/sanitizers/ (each entry says why); ours end the test with an error.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_odr_violation=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tools/sanitizers/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
else
  build=build
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build"

# Everything of this run (server folder, runtime folder, lock folder) lives in
# one temporary folder that the exit trap removes after stopping the server.
work=$(mktemp -d "${TMPDIR:-/tmp}/trelix-test.XXXXXX")
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  bash "$root/tools/fbserver.sh" stop "$work/fbserver" || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A free port: TRELIX_TEST_PORT when given, otherwise a random one; a port
# taken in the meantime by someone else is simply tried again.
server_env=
for attempt in 1 2 3 4 5; do
  port=${TRELIX_TEST_PORT:-$((20000 + RANDOM % 20000))}
  if server_env=$(bash tools/fbserver.sh start "$work/fbserver" "$port"); then
    break
  fi
  server_env=
  if [[ -n ${TRELIX_TEST_PORT:-} ]]; then
    break
  fi
  echo "test.sh: attempt $attempt to start the Firebird test server failed" >&2
done
if [[ -z $server_env ]]; then
  echo "test.sh: cannot start the Firebird test server (see the messages above);" >&2
  echo "test.sh: the tests that need a server cannot run, so the test run fails" >&2
  exit 1
fi

# Only the two expected lines, and only in the expected shape, are taken over.
TRELIX_TEST_SERVER=
TRELIX_TEST_SYSDBA_PASSWORD=
while IFS= read -r line; do
  case $line in
    TRELIX_TEST_SERVER=127.0.0.1/[0-9]*) TRELIX_TEST_SERVER=${line#*=} ;;
    TRELIX_TEST_SYSDBA_PASSWORD=?*) TRELIX_TEST_SYSDBA_PASSWORD=${line#*=} ;;
  esac
done <<<"$server_env"
if [[ -z $TRELIX_TEST_SERVER || -z $TRELIX_TEST_SYSDBA_PASSWORD ]]; then
  echo "test.sh: the Firebird test server did not report its address and password" >&2
  exit 1
fi
export TRELIX_TEST_SERVER TRELIX_TEST_SYSDBA_PASSWORD
# The tests of a lost connection stop and restart the server in its folder.
export TRELIX_TEST_SERVER_DIR="$work/fbserver"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Embedded Firebird keeps its lock files in /tmp/firebird, which only root
# (or the firebird group) may use.
if ((EUID != 0)) && [[ -z ${FIREBIRD_LOCK:-} ]]; then
  export FIREBIRD_LOCK="$work/fblock"
  mkdir -p "$FIREBIRD_LOCK"
fi

echo "test.sh: TRELIX_TEST_SERVER=$TRELIX_TEST_SERVER"
status=0
ctest --test-dir "$build" --output-on-failure "$@" || status=$?
exit "$status"
