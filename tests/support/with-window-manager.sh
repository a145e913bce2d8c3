#!/bin/sh
# Runs a command on an X server of its own with a window manager, as on a learner's desktop:
# Xvfb on the first free display from :61 to :99 (the server's own lock keeps parallel runs
# apart) and openbox on it. Both are stopped when the command ends. Exits 77, which the test
# registers as "skipped", when either program is missing.
#
#   with-window-manager.sh [--no-wm] [--screen WxH] COMMAND [ARGUMENTS...]
#
# --no-wm runs the command on the bare X server, as a kiosk without a window manager does;
# --screen sets the screen size (1280x800 unless given).
set -u

wm_wanted=1
screen=1280x800
while [ $# -gt 0 ]; do
    case "$1" in
    --no-wm) wm_wanted=0; shift ;;
    --screen) screen=$2; shift 2 ;;
    *) break ;;
    esac
done

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed; tools/install-deps.sh installs the packages xvfb and openbox."
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nivra-wm.XXXXXX") || exit 1
xvfb=""
wm=""
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Up to 10 s for a flag file, while the process that is to write it still runs.
await() {
    i=0
    while [ ! -s "$1" ]; do
        kill -0 "$2" 2>/dev/null || return 1
        i=$((i + 1))
        [ "$i" -gt 100 ] && return 1
        sleep 0.1
    done
}

display=""
for n in $(seq 61 99); do
    : >"$work/ready"
    # -displayfd: the server writes its display number once it accepts clients.
    Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp -noreset -displayfd 3 \
        3>"$work/ready" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    if await "$work/ready" "$xvfb"; then
        display=":$n"
        break
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
done
if [ -z "$display" ]; then
    echo "No free X display from :61 to :99 for Xvfb:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

if [ "$wm_wanted" = 1 ]; then
    # openbox runs the startup command once it manages the screen.
    DISPLAY=$display openbox --sm-disable --startup "touch $work/wm-ready-flag" >"$work/openbox.log" 2>&1 &
    wm=$!
    i=0
    while [ ! -e "$work/wm-ready-flag" ]; do
        if ! kill -0 "$wm" 2>/dev/null || [ "$i" -gt 100 ]; then
            echo "openbox did not start on $display:" >&2
            cat "$work/openbox.log" >&2
            exit 1
        fi
        i=$((i + 1))
        sleep 0.1
    done
fi

[ "$wm_wanted" = 1 ] && echo "Running on $display with openbox" || echo "Running on $display without a window manager"
DISPLAY=$display QT_QPA_PLATFORM=xcb "$@"
status=$?
exit "$status"
