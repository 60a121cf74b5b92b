#!/usr/bin/env bash
# The real program on a virtual screen, driven by mouse and keyboard like a person, at the
# program's real timing: launcher, licence, tutorial, device list filled by two simulated access
# points over real UDP, the second one chosen, login, a static address typed into the address
# control, a WPA-PSK profile typed on the wireless pages, the confirmation, the success page, and
# exit with its question. Runs in a network namespace of its own, so no packet leaves this test.
# Every step waits for a condition (a log line, a window), each with a time bound. A picture of
# every page passed lands in <screenshot folder>/e2e/.
#
# usage: e2e_wizard.sh <dist folder> <qlm-devsim> <screenshot folder>
set -euo pipefail

DIST=$1
DEVSIM=$2
SHOTS=$3
SKIP=77
HERE=$(cd "$(dirname "$0")" && pwd)

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a network namespace"; exit $SKIP; }
for tool in Xvfb xdotool xwd ip python3; do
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

SHOTS="$SHOTS/e2e"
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

# Two access points, MACs 02:51:4C:20:5A:01 and :02, named QLM-205WX-1 and QLM-205WX-2.
ip netns exec "$NS" "$DEVSIM" --count 2 --name-pattern "QLM-205WX-%d" --mac 02:51:4C:20:5A:01 --password qovex \
    --journal "$WORK/devsim.jsonl" >"$WORK/devsim.out" 2>&1 &
PIDS+=($!)
ip netns exec "$NS" "$WORK/app/QLMSetup" >"$WORK/app.out" 2>&1 &
APP=$!
PIDS+=($APP)

window() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
no_window() { ! window "$1" | grep -q .; }
in_log() { grep -q -- "$1" "$WORK/app/QLMSetup.Log"; }
count_log() { tr -d '\r' <"$WORK/app/QLMSetup.Log" | grep -c -- "$1" || true; }
log_count_at_least() { [ "$(count_log "$1")" -ge "$2" ]; }
# Clicks a page button and waits until the wizard shows the page named (its n-th visit).
next_to() {
    local page=$1 visit=${2:-1}
    click "$WIZARD" 534 402
    wait_for 100 log_count_at_least "Page() $page\$" "$visit" || fail "$page did not follow"
}
# A picture of the wizard (or, before it shows, the whole screen) as a PNG.
shot() {
    local target=${WIZARD:-root}
    if [ "$target" = root ]; then xwd -root -silent; else xwd -id "$target" -silent; fi 2>/dev/null \
        | python3 "$HERE/../common/xwd2png.py" "$SHOTS/$1.png" || echo "no picture for $1"
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Logins the simulated devices heard: the device that heard it and the MAC the login names.
logins() {
    python3 - "$WORK/devsim.jsonl" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("dir") == "rx" and e.get("op") == "login":
        macs = [t.get("value") for t in e.get("tlvs", []) if isinstance(t, dict) and t.get("name") == "DEV_MAC"]
        print(e.get("device"), *macs)
PY
}

wait_for 100 window "QLM E2E Launcher" || fail "the launcher did not appear"
LAUNCHER=$(window "QLM E2E Launcher")
eval "$(xdotool getwindowgeometry --shell "$LAUNCHER")"
[ "$WIDTH" -eq 551 ] && [ "$HEIGHT" -eq 407 ] || fail "launcher is ${WIDTH}x${HEIGHT}"
shot 01-launcher

# Setup Wizard button (335, 89, 193, 39).
click "$LAUNCHER" 430 108
wait_for 100 window "QLM E2E Wizard" || fail "the wizard did not appear"
WIZARD=$(window "QLM E2E Wizard")
eval "$(xdotool getwindowgeometry --shell "$WIZARD")"
[ "$WIDTH" -eq 600 ] && [ "$HEIGHT" -eq 450 ] || fail "wizard is ${WIDTH}x${HEIGHT}"
window "QLM E2E Launcher" && fail "the launcher stayed visible under the wizard"
shot 02-licence

# Accept the licence (box at 24+24, 104+16+224), then Next (492, 288 on the page) twice. The
# program handles the clicks in order: the second lands on the tutorial's Next, or, were the
# licence still shown, posts the same second Next; either way the device list follows.
click "$WIZARD" 56 352
click "$WIZARD" 534 402
click "$WIZARD" 534 402

# The device list searches at once; both simulated access points answer over UDP, and the rows
# follow the order of the replies in the log.
wait_for 100 in_log "TFormUDP::SendDiscover()" || fail "the device list did not start a search"
wait_for 100 in_log "TFormUDP::TimerWaitTimer() 1" || fail "the discovery wait did not end"
mapfile -t ROWS < <(tr -d '\r' <"$WORK/app/QLMSetup.Log" | sed -n 's/^.*  DevName=\(QLM-205WX-[12]\)$/\1/p')
[ "${#ROWS[@]}" -eq 2 ] || fail "expected two devices in the list, the log names: ${ROWS[*]:-none}"
CHOSEN=${ROWS[1]}
CHOSEN_MAC="02:51:4C:20:5A:0${CHOSEN##*-}"
echo "second row: $CHOSEN $CHOSEN_MAC"
shot 03-device-list

# Choose the second row of the list (24+32, 104+16+47: header, then rows of about 15 pixels) and
# Configure.
click "$WIZARD" 150 203
next_to FramePassword1

# Exit, answered No: the wizard stays. The question's window proves every click before it was
# handled, so the device list has been filled and Configure taken.
click "$WIZARD" 66 402
wait_for 50 window "QLM E2E" || fail "no exit question"
BOX=$(window "QLM E2E")
xdotool windowfocus --sync "$BOX" key Escape
wait_for 50 no_window "QLM E2E" || fail "the exit question stayed after No"
window "QLM E2E Wizard" | grep -q . || fail "the wizard closed although the answer was No"
shot 04-login

# The login page: the box holds the initial password, which the simulated devices share. Login
# logs in to the device chosen on the list and reads its settings.
next_to FrameSetupMethod1
log_count_at_least "TFormUDP::RecvGetConfig()" 1 || fail "no read after the login"
heard_login() { logins | grep -q .; }
wait_for 50 heard_login || fail "no device heard a login"
logins | awk -v mac="$CHOSEN_MAC" '$2 != mac { bad = 1 } END { exit bad }' \
    || fail "the login names another device than $CHOSEN_MAC: $(logins)"
shot 05-setup-method

# Setup method: the static address (radio button at 32, 155 in the group box), Next.
click "$WIZARD" 64 283
next_to FrameDevIPCfg1
# The address page: the device's address is in the boxes; its last box, all of it chosen, becomes 77.
click "$WIZARD" 307 181
xdotool windowfocus --sync "$WIZARD"
xdotool key ctrl+a type 77
shot 06-address
click "$WIZARD" 534 402
# The change goes out, the device answers, the wizard pauses 25 s and reads the settings again.
wait_for 150 in_log "TFormUDP::SendIPSetting()" || fail "the changed address was not sent"
wait_for 450 log_count_at_least "Page() FrameSetWlMethod1$" 1 || fail "no wireless method page after the change"
log_count_at_least "TFormUDP::RecvGetConfig()" 2 || fail "no read after the address change"
shot 07-wireless-method

# Wireless method: manual setup is chosen; Next to the SSID page, which takes a new name.
next_to FrameWlProfile1
wait_for 50 log_count_at_least "Page() FrameWlProfSSID1$" 1 || fail "the profile did not start on its SSID page"
xdotool windowfocus --sync "$WIZARD"
xdotool key ctrl+a type "E2E Net"
shot 08-ssid
next_to FrameWlProfSecurity1
# Security: the list (160, 85 in the group box) opened with a click, WPA-PSK chosen by keys.
click "$WIZARD" 274 215
xdotool key Down Down Return
shot 09-security
next_to FrameWlProfPSK1
# The WPA key page: the pass phrase box has the focus.
xdotool windowfocus --sync "$WIZARD"
xdotool key ctrl+a type "e2e pass phrase"
shot 10-psk
next_to FrameWlProfConfirm1
shot 11-confirm
# Next applies the profile: the wireless settings go out, the wizard pauses 25 s and reads again.
click "$WIZARD" 534 402
wait_for 150 in_log "TFormUDP::SendWlSetting()" || fail "the wireless settings were not sent"
wait_for 450 log_count_at_least "Page() FrameSuccess1$" 1 || fail "no success page after the wireless change"
log_count_at_least "TFormUDP::RecvGetConfig()" 3 || fail "no read after the wireless change"
shot 12-success

# What the chosen device holds now (its journal decodes every request it answered).
python3 - "$WORK/devsim.jsonl" "$CHOSEN_MAC" <<'PY' || fail "the device does not hold the settings typed"
import json, sys
journal, mac = sys.argv[1], sys.argv[2]
def tlv(entry, name):
    for t in entry.get("tlvs", []):
        if isinstance(t, dict) and t.get("name") == name:
            return t.get("value")
sets = {}
for line in open(journal):
    e = json.loads(line)
    if e.get("dir") == "rx" and e.get("device") == mac and e.get("action") == "answer" and e.get("op") in ("set-lan", "set-wl"):
        sets[e["op"]] = e
lan, wl = sets.get("set-lan"), sets.get("set-wl")
assert lan and wl, "set requests answered: %s" % sorted(sets)
ip = str(tlv(lan, "LAN_IP"))
assert ip.endswith(".77"), "LAN_IP %s" % ip
assert tlv(wl, "WL_SSID") == "E2E Net", tlv(wl, "WL_SSID")
assert tlv(wl, "WL_WPA_PSK") == "e2e pass phrase", tlv(wl, "WL_WPA_PSK")
print("device holds", ip, tlv(wl, "WL_SSID"))
PY

click "$WIZARD" 66 402
wait_for 50 window "QLM E2E" || fail "no exit question"
BOX=$(window "QLM E2E")
shot 13-exit-question
xdotool windowfocus --sync "$BOX" key Return

app_ended() { ! kill -0 "$APP" 2>/dev/null; }
wait_for 100 app_ended || fail "the program did not end after Exit"
status=0
wait "$APP" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "FAIL" "$WORK/app/QLMSetup.Log" && fail "the log reports a failure"
echo "1 passed, 0 failed"
