#!/usr/bin/env bash
# Builds the Settings window over stand-in services and saves it at its default size, in a light
# and a dark palette, inside the headless session.
#
#   tools/screenshot-settings.sh [OUTPUT_DIR]    (default: build/screenshots)
#
# Extra pictures scrolled further down: SCROLL="600 1200" tools/screenshot-settings.sh
# FULL=1 fills the form with more modes and instructions.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
mkdir -p "$out"
build_dir=$(tools/build.sh release)
program="$build_dir/tests/settings/settings_screenshot"
for offset in 0 ${SCROLL:-}; do
    suffix=""
    [ "$offset" = 0 ] || suffix="-$offset"
    extra=()
    [ -z "${FULL:-}" ] || { extra=(--full); suffix="-full$suffix"; }
    tools/test-session.sh "$program" "$out/settings-light$suffix.png" "--scroll=$offset" "${extra[@]}"
    tools/test-session.sh "$program" "$out/settings-dark$suffix.png" --dark "--scroll=$offset" "${extra[@]}"
done
ls -1 "$out"/settings-*.png
