#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Trelix.
# Idempotent: apt-get runs only when a package is missing, and then it
# updates the package lists once and installs just the missing ones.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev libgl-dev
  firebird-dev libfbclient2
  libzip-dev libucl-dev
  # Qt's own texts in Polish (qtbase_pl.qm), read at start-up
  qt6-translations-l10n
  # embedded database engine, command-line tools (gbak, gfix, isql-fb, ...)
  # and the server binary used by the test server (tools/fbserver.sh)
  firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # tests and printing checks
  xvfb poppler-utils fonts-dejavu-core fonts-dejavu-extra zip unzip
  # stand-in central service (tools/central): HTTPS library, certificates,
  # and the client its test drives it with
  libcpp-httplib-dev openssl curl
  # the Debian package (packaging/, tests/pakiet): its dependency scan, the
  # user manual's HTML, and the checks of the package, its desktop entry and
  # its AppStream file
  dpkg-dev pandoc lintian desktop-file-utils appstream
)

# Second character of db:Status-Abbrev is the current state; 'i' = installed.
missing=()
for p in "${packages[@]}"; do
  state=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  if [[ ${state:1:1} != i ]]; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: these packages are missing and sudo is not available;" >&2
    echo "setup: as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

# Installing firebird3.0-server may start the distribution's own server on
# port 3050 (on a machine with systemd); it is left alone: the test server
# uses a private folder and a port of its own.
apt_env=(env DEBIAN_FRONTEND=noninteractive)
"${as_root[@]}" "${apt_env[@]}" apt-get update
"${as_root[@]}" "${apt_env[@]}" apt-get install -y "${missing[@]}"

still_missing=()
for p in "${missing[@]}"; do
  state=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ ${state:1:1} == i ]] || still_missing+=("$p")
done
if ((${#still_missing[@]} > 0)); then
  echo "setup: still not installed: ${still_missing[*]}" >&2
  exit 1
fi
echo "setup: done"
