#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR and checks what lands there: exactly the two programs,
# the desktop entry and the icon, an entry desktop-file-validate accepts, whose Exec and Icon name
# what was installed.
#
#   tools/check-install.sh [BUILD_DIR]    (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/release}
prefix=/usr

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR="$destdir" cmake --install "$build_dir" --prefix "$prefix" >/dev/null
root="$destdir$prefix"

failures=0
fail() {
    echo "check-install: $*" >&2
    failures=$((failures + 1))
}

expected=$(printf '%s\n' \
    bin/vernel \
    bin/vernel-clipboard-keeper \
    share/applications/merivault.Vernel.desktop \
    share/icons/hicolor/scalable/apps/merivault.Vernel.svg | sort)
installed=$(cd "$destdir" && find . ! -type d | sed "s|^\./${prefix#/}/||" | sort)
if [ "$installed" != "$expected" ]; then
    fail "installed files differ from the expected ones (- expected, + installed):"
    diff <(echo "$expected") <(echo "$installed") | grep '^[<>]' | sed 's/^</-/; s/^>/+/' >&2 || true
fi

for program in vernel vernel-clipboard-keeper; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not an executable"
done

entry="$root/share/applications/merivault.Vernel.desktop"
if [ -f "$entry" ]; then
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
    entry_value() { sed -n "s/^$1=//p" "$entry"; }
    exec_program=$(entry_value Exec | cut -d' ' -f1)
    [ -x "$root/bin/$exec_program" ] || fail "Exec names '$exec_program', which is not in bin"
    icon=$(entry_value Icon)
    [ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "Icon names '$icon', which has no scalable icon"
fi

icon_file="$root/share/icons/hicolor/scalable/apps/merivault.Vernel.svg"
if [ -f "$icon_file" ]; then
    python3 - "$icon_file" <<'PYTHON' || fail "the icon is not an SVG document"
import sys
import xml.etree.ElementTree as ElementTree
root = ElementTree.parse(sys.argv[1]).getroot()
sys.exit(0 if root.tag == "{http://www.w3.org/2000/svg}svg" else 1)
PYTHON
fi

if [ "$failures" -gt 0 ]; then
    echo "check-install: $failures failure(s)" >&2
    exit 1
fi
echo "check-install: the install into $prefix is complete"
