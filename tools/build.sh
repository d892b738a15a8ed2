#!/usr/bin/env bash
# Configures and builds one configuration of CMakePresets.json: release (the default) or asan
# (Debug with AddressSanitizer and UndefinedBehaviorSanitizer). Prints the build folder last.
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
case "$config" in
    release | asan) ;;
    *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
flags=()
if [ -n "${CI:-}" ]; then
    flags+=(-DVERNEL_WERROR=ON)
fi
cmake --preset "$config" "${flags[@]}" >/dev/null
cmake --build --preset "$config" --parallel "$(nproc)" >&2
echo "build/$config"
