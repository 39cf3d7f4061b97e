#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program folder and starts Calvora.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/setup.sh"
exec "$top/build/Calvora/Calvora" "$@"
