#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vernel needs. Idempotent: only
# missing packages are installed, with apt-get, as root or through sudo.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-private-dev qt6-svg-dev qt6-qpa-plugins qcoro-qt6-dev libicu-dev
    libx11-dev libxtst-dev libxcb1-dev libxcb-xkb-dev libxcb-xinput-dev libxcb-xtest0-dev libxcb-res0-dev libxcb-xfixes0-dev
    libxkbcommon-dev libxkbcommon-x11-dev libgl-dev
    libatspi2.0-dev at-spi2-core libsecret-1-dev libsodium-dev
    # run and test
    gnome-keyring libsecret-tools xvfb x11-utils x11-xkb-utils xdotool xclip openbox dbus-x11
    gir1.2-gtk-3.0 gir1.2-atspi-2.0 python3-gi python3-dbus zenity
    # a terminal for the tests of the selection road: terminals never get a copy chord
    xterm
    # a real system tray for the tests of the tray icon
    trayer
    # the check of the installed desktop entry
    desktop-file-utils
    # The desktop's own applications that the "apps" tests and bench_selection run against:
    # LibreOffice Calc with its GTK 3 front end (which carries its accessibility),
    # gnome-text-editor (GTK 4) and Kate (Qt 5). About 145 MB to download, under a minute to
    # install.
    libreoffice-calc libreoffice-gtk3 gnome-text-editor kate
)

# A KDE application for the hot key's session test: its menu bar takes a lone Alt tap for its
# keyboard mode (about 50 MB to download on a machine without KDE Frameworks)
packages+=(kwrite)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
