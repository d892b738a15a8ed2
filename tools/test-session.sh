#!/usr/bin/env bash
# Runs a command inside a private headless desktop session: Xvfb, the openbox window manager, a
# private D-Bus session bus, the AT-SPI bus and an unlocked gnome-keyring Secret Service, with a
# private HOME and XDG folders. Every process started here is ended by its process group id when
# the command ends, whatever its outcome. The command's exit status is the script's.
#
#   tools/test-session.sh [--no-secrets] [--atspi-on-demand] COMMAND [ARGS...]
#
# --no-secrets leaves the Secret Service out (for tests of a session without one).
# --atspi-on-demand does not start the AT-SPI bus: the session bus starts it when a message asks
# for it, as on desktops that install it as an activatable service only.
set -uo pipefail

usage="usage: $0 [--no-secrets] [--atspi-on-demand] COMMAND [ARGS...]"
with_secrets=1
atspi_on_demand=0
while [ $# -gt 0 ]; do
    case "$1" in
        --no-secrets) with_secrets=0 ;;
        --atspi-on-demand) atspi_on_demand=1 ;;
        --*) echo "$usage" >&2; exit 2 ;;
        *) break ;;
    esac
    shift
done
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }

session_dir=$(mktemp -d "${TMPDIR:-/tmp}/vernel-session.XXXXXX")
groups=()

cleanup() {
    local group
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do
        group=${groups[i]}
        kill -TERM -- "-$group" 2>/dev/null
    done
    for group in "${groups[@]}"; do
        for _ in $(seq 50); do
            kill -0 -- "-$group" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL -- "-$group" 2>/dev/null
    done
    rm -rf "$session_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts "$@" in a process group of its own and remembers the group.
start_group() {
    setsid "$@" &
    groups+=("$!")
}

wait_for() { # seconds description command...
    local seconds=$1 what=$2
    shift 2
    for _ in $(seq $((seconds * 20))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    echo "test-session: $what did not come up" >&2
    exit 1
}

# Asks the bus driver, which never activates anything.
has_owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

export HOME="$session_dir/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$session_dir/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
unset SESSION_MANAGER DBUS_SYSTEM_BUS_ADDRESS WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11 NO_AT_BRIDGE=0 GTK_A11Y=atspi

# X server
start_group Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$session_dir/display" 2>"$session_dir/xvfb.log"
wait_for 10 "Xvfb" test -s "$session_dir/display"
export DISPLAY=":$(head -n1 "$session_dir/display")"

# Session bus, with no activatable services but the AT-SPI bus with --atspi-on-demand: nothing
# else starts on the bus unless started here. The AT-SPI bus's switch for assistive technologies
# lives in GSettings, which without a dconf service on this bus would drop every write: keep it in
# memory, so that tests can turn accessibility on.
mkdir -p "$session_dir/services"
if [ "$atspi_on_demand" = 1 ]; then
    cat >"$session_dir/services/org.a11y.Bus.service" <<SERVICE
[D-BUS Service]
Name=org.a11y.Bus
Exec=/usr/bin/env GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher
SERVICE
fi
cat >"$session_dir/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$session_dir</listen>
  <servicedir>$session_dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
start_group dbus-daemon --config-file="$session_dir/session-bus.conf" --nofork --nopidfile --print-address=3 3>"$session_dir/bus" 2>"$session_dir/bus.log"
wait_for 10 "the session bus" test -s "$session_dir/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$session_dir/bus")

# Window manager (EWMH: _NET_ACTIVE_WINDOW, focus)
start_group openbox --sm-disable >"$session_dir/openbox.log" 2>&1
wait_for 10 "openbox" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# AT-SPI bus, unless left to the session bus, whose child it then is (it ends with the bus)
if [ "$atspi_on_demand" = 0 ]; then
    start_group env GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher --launch-immediately >"$session_dir/atspi.log" 2>&1
    wait_for 10 "the AT-SPI bus" has_owner org.a11y.Bus
fi

# Secret Service, unlocked
if [ "$with_secrets" = 1 ]; then
    start_group sh -c 'printf vernel | exec gnome-keyring-daemon --foreground --unlock --components=secrets' >"$session_dir/keyring.log" 2>&1
    wait_for 10 "the Secret Service" has_owner org.freedesktop.secrets
fi

"$@"
