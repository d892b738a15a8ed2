#!/usr/bin/env bash
# Installs what is missing, builds Vernel (Release) and starts it on the current desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build_dir=$(tools/build.sh release)
exec "$build_dir/src/vernel" "$@"
