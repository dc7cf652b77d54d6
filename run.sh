#!/usr/bin/env bash
# Installs what is missing, builds the Release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
if [ -x build/bin/vistello ]; then
    exec build/bin/vistello "$@"
fi
exec build/bin/vistello-cli info "$@"
