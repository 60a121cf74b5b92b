#!/usr/bin/env bash
# The real program on a virtual screen, driven by mouse and keyboard like a person: launcher,
# licence, tutorial, device list filled by a simulated access point over real UDP, exit with its
# question. Runs in a network namespace of its own, so no packet leaves this test.
#
# usage: e2e_wizard.sh <dist folder> <qlm-devsim> <screenshot folder>
set -euo pipefail

DIST=$1
DEVSIM=$2
SHOTS=$3
SKIP=77

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a network namespace"; exit $SKIP; }
for tool in Xvfb xdotool ip; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit $SKIP; }
done

NS="qlme2e$$"
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    ip netns del "$NS" 2>/dev/null || true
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

ip netns add "$NS"
ip -n "$NS" link set lo up

# A virtual screen; it tells its display number when it is ready.
exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
read -r -t 10 -u 5 DISPLAY_NUM || fail "no virtual screen"
export DISPLAY=":$DISPLAY_NUM"

mkdir -p "$WORK/app" "$SHOTS"
cp -r "$DIST"/. "$WORK/app/"
rm -f "$WORK/app/"*.Log "$WORK/app/QLMSetup.ini"
: > "$WORK/app/QLMSetup.Log"
cat > "$WORK/app/QLMSetup.ini" <<'INI'
[Product]
ShortName=QLM-e2e
AppTitle=QLM E2E
License=License.txt
[FormAutorun]
FormAutorun=QLM E2E Launcher
[FormMain]
FormMain=QLM E2E Wizard
[FormProgress]
LbWait=Please wait...
INI

ip netns exec "$NS" "$DEVSIM" --name "QLM-205WX" --mac 02:51:4C:20:5A:01 --password qovex >"$WORK/devsim.out" 2>&1 &
PIDS+=($!)
ip netns exec "$NS" "$WORK/app/QLMSetup" >"$WORK/app.out" 2>&1 &
APP=$!
PIDS+=($APP)

window() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
shot() { command -v import >/dev/null && import -window root "$SHOTS/$1.png" 2>/dev/null || true; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

wait_for 100 window "QLM E2E Launcher" || fail "the launcher did not appear"
LAUNCHER=$(window "QLM E2E Launcher")
eval "$(xdotool getwindowgeometry --shell "$LAUNCHER")"
[ "$WIDTH" -eq 551 ] && [ "$HEIGHT" -eq 407 ] || fail "launcher is ${WIDTH}x${HEIGHT}"
shot e2e-launcher

# Setup Wizard button (335, 89, 193, 39).
click "$LAUNCHER" 430 108
wait_for 100 window "QLM E2E Wizard" || fail "the wizard did not appear"
WIZARD=$(window "QLM E2E Wizard")
eval "$(xdotool getwindowgeometry --shell "$WIZARD")"
[ "$WIDTH" -eq 600 ] && [ "$HEIGHT" -eq 450 ] || fail "wizard is ${WIDTH}x${HEIGHT}"
window "QLM E2E Launcher" && fail "the launcher stayed visible under the wizard"
shot e2e-licence

# Accept the licence (box at 24+24, 104+16+224), then Next (492, 288 on the page) twice.
click "$WIZARD" 56 352
click "$WIZARD" 534 402
sleep 0.3
click "$WIZARD" 534 402

# The device list searches at once; the simulated access point answers over UDP.
wait_for 100 grep -q "  DevName=QLM-205WX" "$WORK/app/QLMSetup.Log" || fail "no discover reply reached the wizard"
wait_for 100 grep -q "TFormUDP::TimerWaitTimer() 1" "$WORK/app/QLMSetup.Log" || fail "the discovery wait did not end"
sleep 0.5
shot e2e-devlist

# Choose the device (first row of the list at 24+32, 104+16+47) and Configure: the device is taken.
click "$WIZARD" 150 180
click "$WIZARD" 534 402

# Exit, answered No: the wizard stays. Then Exit answered Yes: the program ends with status 0.
click "$WIZARD" 66 402
wait_for 50 window "QLM E2E" || fail "no exit question"
BOX=$(window "QLM E2E")
xdotool windowfocus --sync "$BOX" key Escape
sleep 0.5
window "QLM E2E Wizard" >/dev/null || fail "the wizard closed although the answer was No"
click "$WIZARD" 66 402
wait_for 50 window "QLM E2E" || fail "no exit question"
BOX=$(window "QLM E2E")
shot e2e-exit-question
xdotool windowfocus --sync "$BOX" key Return

for _ in $(seq 100); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP" 2>/dev/null && fail "the program did not end after Exit"
status=0
wait "$APP" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "FAIL" "$WORK/app/QLMSetup.Log" && fail "the log reports a failure"
echo "1 passed, 0 failed"
