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
cmake --build build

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

if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
  echo "run.sh: no DISPLAY or WAYLAND_DISPLAY; the window needs a desktop session" >&2
  echo "run.sh: (for a look without one: xvfb-run ./run.sh)" >&2
fi

exec "$bin/trelix" "$@"
