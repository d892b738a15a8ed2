#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless: a Release build, then a
# Debug build under AddressSanitizer and UndefinedBehaviorSanitizer (any report fails the run). The
# release build is then installed into a temporary folder and the result checked.
#
#   tools/test.sh            both builds
#   tools/test.sh release    one of them (release or asan)
#   tools/test.sh release -R Keyboard   extra arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

configs=(release asan)
if [ $# -gt 0 ] && { [ "$1" = release ] || [ "$1" = asan ]; }; then
    configs=("$1")
    shift
fi

export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_ASSUME_STDERR_HAS_CONSOLE=1

status=0
for config in "${configs[@]}"; do
    build_dir=$(tools/build.sh "$config")
    echo "== $config: tests"
    # Offscreen tests run in parallel; tests that use the desktop session share one keyboard and
    # one focus, so they run one at a time.
    tools/test-session.sh ctest --test-dir "$build_dir" --output-on-failure -LE session -j "$(nproc)" "$@" || status=1
    tools/test-session.sh ctest --test-dir "$build_dir" --output-on-failure -L session "$@" || status=1
    if [ "$config" = release ]; then
        echo "== $config: install"
        tools/check-install.sh "$build_dir" || status=1
    fi
done
exit $status
