#!/usr/bin/env bash
# The layers of src/, bottom up: a folder may include only itself and the
# folders below it. Prints every include that reaches upwards and fails.
#   db, certificate          nothing of ours
#   session                  db, certificate
#   editor, service, print, backup   db, certificate, session
#   app                      everything
#   migrate                  db only
set -euo pipefail
src=${1:-$(dirname "${BASH_SOURCE[0]}")/../src}
declare -A dozwolone=(
  [db]="db"
  [certificate]="certificate"
  [session]="session db certificate"
  [editor]="editor session db certificate"
  [service]="service session db certificate"
  [print]="print session db certificate"
  [backup]="backup session db certificate"
  [app]="app editor service print backup session db certificate"
  [migrate]="migrate db"
)
bledy=0
for dir in "$src"/*/; do
  warstwa=$(basename "$dir")
  if [[ -z ${dozwolone[$warstwa]+x} ]]; then
    echo "warstwy: folder src/$warstwa has no place among the layers" >&2
    bledy=1
    continue
  fi
  while IFS= read -r linia; do
    plik=${linia%%:*}
    cel=$(sed -E 's/^[^"]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${linia#*:}")
    [[ $cel == "${linia#*:}" ]] && continue # no folder in the include
    [[ -z ${dozwolone[$cel]+x} ]] && continue # not one of our folders (ui_*.h, Qt)
    if [[ " ${dozwolone[$warstwa]} " != *" $cel "* ]]; then
      echo "warstwy: ${plik#"$src"/} includes $cel/ (src/$warstwa may use: ${dozwolone[$warstwa]})" >&2
      bledy=1
    fi
  done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' "$dir" --include='*.h' --include='*.cpp' || true)
done
exit $bledy
