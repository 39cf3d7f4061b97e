#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages that are missing, then configures and
# builds Calvora in ./build. The program folder is laid out in ./build/Calvora.
set -euo pipefail

PACKAGES=(g++ make cmake qt6-base-dev qt6-serialport-dev qt6-translations-l10n libgl-dev
          libsqlite3-dev sqlite3 libbenchmark-dev fonts-liberation fonts-dejavu-core
          libxcb1-dev xvfb)

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done

if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "Calvora a besoin de ces paquets Debian ; installez-les en tant que root :" >&2
        echo "  apt-get install ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
fi

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)"
