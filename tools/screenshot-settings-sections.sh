#!/usr/bin/env bash
# Draws the shortcut, DeepL key, taskbar, login, updates and permissions sections over stand-in
# services at the Settings window's width, in each of their states, in a light and a dark palette,
# inside the headless session.
#
#   tools/screenshot-settings-sections.sh [OUTPUT_DIR]    (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screenshots}
mkdir -p "$out"
build_dir=$(tools/build.sh release)
program="$build_dir/tests/settings/settings_sections_screenshot"
for state in ready attention recording refused; do
    tools/test-session.sh "$program" "$out/sections-$state-light.png" "--state=$state"
    tools/test-session.sh "$program" "$out/sections-$state-dark.png" --dark "--state=$state"
done
ls -1 "$out"/sections-*.png
