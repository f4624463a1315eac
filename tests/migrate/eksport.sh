#!/usr/bin/env bash
# eksport.sh LIBRARY: the library exports exactly VerDLL and ZmWersje.
set -euo pipefail
symbole=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
if [[ $symbole != "VerDLL ZmWersje " ]]; then
  echo "exported: $symbole" >&2
  exit 1
fi
