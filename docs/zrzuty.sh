#!/usr/bin/env bash
# docs/zrzuty.sh [BUILD]  (default: build)
# Makes the pictures of the user manual (docs/zrzuty/*.png) again: builds
# trelix-mkdb and trelix-screenshots in BUILD, writes a demo database with
# 30 documentations into a temporary folder and renders the main window
# offscreen at 1076 x 705 from it. Commit the changed pictures.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
cmake --build "$build" --target trelix-mkdb trelix-screenshots

tmp=$(mktemp -d "${TMPDIR:-/tmp}/trelix-zrzuty.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime"
mkdir "$tmp/lock"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp/runtime
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-$tmp/lock}
"$build/bin/trelix-mkdb" "$tmp/demo.fdb" --demo-records 30
"$build/bin/trelix-screenshots" "$tmp/demo.fdb" "$tmp/zrzuty" 1076 705
rm -f docs/zrzuty/*.png
cp "$tmp"/zrzuty/*.png docs/zrzuty/
ls docs/zrzuty
