#!/usr/bin/env bash
# Configures and builds one configuration: release (the default) or asan (Debug with
# AddressSanitizer and UndefinedBehaviorSanitizer). Prints the build folder last.
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
case "$config" in
    release) flags=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DVERNEL_SANITIZE=ON) ;;
    *) echo "usage: $0 [release|asan]" >&2; exit 2 ;;
esac
if [ -n "${CI:-}" ]; then
    flags+=(-DVERNEL_WERROR=ON)
fi
build_dir="build/$config"
cmake -S . -B "$build_dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" >&2
echo "$build_dir"
