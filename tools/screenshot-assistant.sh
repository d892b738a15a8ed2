#!/usr/bin/env bash
# Saves a picture of each page of the first-run assistant, over stand-in services, in a headless
# session: docs/assistant-<page>.png by default.
#
#   tools/screenshot-assistant.sh [--dark] [--font-size POINTS] [FOLDER]
#
# --dark draws them in a dark palette, --font-size at another application font size; FOLDER
# (default docs) is where they go.
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
folder=docs
while [ $# -gt 0 ]; do
    case "$1" in
        --dark) options+=(--dark); shift ;;
        --font-size) options+=(--font-size "$2"); shift 2 ;;
        -h | --help) sed -n '2,8p' "$0"; exit 0 ;;
        *) folder=$1; shift ;;
    esac
done
build_dir=$(tools/build.sh release)
cmake --build "$build_dir" --target assistant_screenshots >&2
tools/test-session.sh "$build_dir/tests/onboarding/assistant_screenshots" "${options[@]}" "$folder"
