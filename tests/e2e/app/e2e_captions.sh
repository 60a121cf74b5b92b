#!/usr/bin/env bash
# Captions on a real X screen, as the window system shows them to the user and to other programs
# (_NET_WM_NAME and WM_NAME): exactly the texts of the settings, with nothing added, also when the
# message title is empty.
#
# usage: e2e_captions.sh <dist folder>
set -euo pipefail

DIST=$1
SKIP=77
for tool in Xvfb xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit $SKIP; }
done

WORK=$(mktemp -d)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [ -n "${KEEP_E2E:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program log"; cat "$WORK/app/QLMSetup.Log" 2>/dev/null || true
    echo "--- program output"; cat "$WORK/app.out" 2>/dev/null || true
    exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tries=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}

# A virtual screen without a window manager: the names come from the program alone.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
PIDS+=($!)
read -r -t 10 -u 5 DISPLAY_NUM || fail "no virtual screen"
export DISPLAY=":$DISPLAY_NUM"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_RUNTIME_DIR
export TMPDIR="$WORK/tmp" QLM_ADAPTERS=lo
mkdir -p "$TMPDIR"

# One name property of a window: its text in brackets, or <unset>.
name_of() {
    local line
    line=$(xprop -id "$1" -notype "$2")
    case "$line" in
    "$2 = "*) line=${line#"$2 = "}; line=${line#\"}; echo "[${line%\"}]" ;;
    *) echo "<unset>" ;;
    esac
}
# Both names of a window, as "[_NET_WM_NAME]|[WM_NAME]".
names() { echo "$(name_of "$1" _NET_WM_NAME)|$(name_of "$1" WM_NAME)"; }
visible_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort; }

# One run per message title: the launcher's caption comes from its own section, the user guide is
# missing, so its button shows "Unable to open the user guide." under the message title.
run() {
    local msgtitle_line=$1 expected_box=$2
    rm -rf "$WORK/app"
    mkdir -p "$WORK/app"
    cp "$DIST/QLMSetup" "$WORK/app/"
    : > "$WORK/app/QLMSetup.Log"
    cat > "$WORK/app/QLMSetup.ini" <<INI
[Product]
ShortName=QLM-captions
AppTitle=QLM Caption Test
$msgtitle_line
UserGuide=Missing.pdf
[FormAutorun]
FormAutorun=QLM Launcher
INI
    "$WORK/app/QLMSetup" >"$WORK/app.out" 2>&1 &
    local app=$!
    PIDS+=($app)

    wait_for 100 xdotool search --onlyvisible --name '^QLM Launcher' || fail "the launcher did not appear"
    local launcher
    launcher=$(xdotool search --onlyvisible --name '^QLM Launcher' | head -n 1)
    [ "$(names "$launcher")" = '[QLM Launcher]|[QLM Launcher]' ] || fail "launcher is named $(names "$launcher")"

    # User Guide button (335, 134, 193, 39).
    local before
    before=$(visible_windows "$app")
    xdotool mousemove --window "$launcher" 430 153 click 1
    wait_for 100 test "$(visible_windows "$app" | wc -l)" -gt "$(echo "$before" | wc -l)" || fail "no message box"
    local box
    box=$(comm -13 <(echo "$before") <(visible_windows "$app") | head -n 1)
    [ "$(names "$box")" = "$expected_box" ] || fail "message box is named $(names "$box"), not $expected_box"

    xdotool windowfocus --sync "$box" key Return
    xdotool windowfocus --sync "$launcher" key alt+F4 2>/dev/null || true
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
}

run "MsgTitle=QLM Messages" '[QLM Messages]|[QLM Messages]'
run "MsgTitle=" '[]|[]'
echo "2 passed, 0 failed"
