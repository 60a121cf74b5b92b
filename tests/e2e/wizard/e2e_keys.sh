#!/usr/bin/env bash
# The real program on a virtual screen worked with the keyboard alone, at the program's real timing:
# no pointer moves and no click from start to end, and no window is given the focus from outside.
# Launcher (Tab and Shift+Tab between its pictures, Return), licence (Tab to the box, Space ticks
# it, Return), tutorial (Return on the focused Next), device list (arrow keys choose the second of
# two access points, Return configures it), login (a password typed, Return), setup method and
# wireless method (Return), a WPA-PSK profile typed on the wireless pages (the security list moved
# with the arrow keys), the confirmation (Return applies it; the real progress runs), the success
# page, and Exit (focused there, Return) answered Yes by Return. The PC and the devices live in network
# namespaces of their own, so no packet leaves this test. Every step waits for a condition with a
# time bound. Pictures of the focused states land in <screenshot folder>/e2e/keys/*.png.
#
# usage: e2e_keys.sh <dist folder> <qlm-devsim> <screenshot folder>
set -euo pipefail

DIST=$1
DEVSIM=$2
SHOTS=$3/e2e/keys
TAG=ky
. "$(cd "$(dirname "$0")" && pwd)/../common/e2e_lib.sh"

setup_network
start_screen
prepare_program
# Two access points that take a password other than the program's initial one, so the login
# only passes with the password typed.
start_devices <<JSON
{
    "count": 2, "name_pattern": "QLM-205WX-%d", "mac": "02:51:4C:20:5A:01", "password": "keys-pw1",
    "reply": "unicast",
    "lan": { "mode": "dhcp", "ip": "$DEV_ADDR", "mask": "255.255.255.0", "gateway": "192.168.1.254" }
}
JSON
start_program

# Keys go to whichever window has the keyboard focus, as a person's would.
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 "$1"; }
focused_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
page_seen() { log_count_at_least "Page() $1\$" "${2:-1}"; }
# A picture of one window as it is now.
window_shot() {
    xwd -id "$1" -silent 2>/dev/null | python3 "$E2E_COMMON/xwd2png.py" "$SHOTS/$2.png" || echo "no picture for $2"
}
# Whether the device list shows text in both of its first two rows (name column, rows of about
# 15 pixels under the header), so arrow keys meet a filled list.
two_rows_shown() {
    xwd -id "$WIZARD" -silent 2>/dev/null | python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
from xwd2png import decode
width, height, rows = decode(sys.stdin.buffer.read())
def dark(y0, y1):
    return any(sum(rows[y][1 + 3 * x:4 + 3 * x]) < 200 for y in range(y0, y1) for x in range(60, 200))
sys.exit(0 if dark(182, 196) and dark(197, 211) else 1)' "$E2E_COMMON"
}
# The pointer stays where the screen put it: a moved pointer would mean a hover look in a picture
# or a click somewhere.
POINTER=$(xdotool getmouselocation --shell | grep -E '^[XY]=' | tr '\n' ' ')

wait_for 100 window "QLM E2E Launcher" || fail "the launcher did not appear"
LAUNCHER=$(window "QLM E2E Launcher")
wait_for 50 focused_is "$LAUNCHER" || fail "the launcher did not take the keyboard focus"
wait_for 20 painted "$LAUNCHER"
window_shot "$LAUNCHER" 01-launcher
# Tab shows where the focus is: on User Guide, then back on Setup Wizard.
keys Tab
window_shot "$LAUNCHER" 02-launcher-focus-user-guide
keys shift+Tab
window_shot "$LAUNCHER" 03-launcher-focus-setup-wizard
keys Return
wait_for 100 window "QLM E2E Wizard" || fail "Return on Setup Wizard did not open the wizard"
WIZARD=$(window "QLM E2E Wizard")
wait_for 50 focused_is "$WIZARD" || fail "the wizard did not take the keyboard focus"
wait_for 100 page_seen FrameLicense1 || fail "no licence page"
wait_for 20 painted "$WIZARD"

# Licence: Tab from the text to the box, Space ticks it, Return moves on.
keys Tab space
shot 04-licence-accepted
keys Return
wait_for 100 page_seen FrameTutorial1 || fail "Return on the accepted licence did not move on"
# Tutorial: the page has no field, so its Next has the focus.
shot 05-tutorial-focus-next
keys Return
wait_for 100 page_seen FrameDevList1 || fail "Return on the tutorial's Next did not move on"

# Device list: the search runs the real 4 s; the list has the focus.
wait_for 100 in_log "TFormUDP::SendDiscover()" || fail "the device list did not start a search"
wait_for 100 in_log "TFormUDP::TimerWaitTimer() 1" || fail "the discovery wait did not end"
mapfile -t ROWS < <(tr -d '\r' <"$WORK/app/QLMSetup.Log" | sed -n 's/^.*  DevName=\(QLM-205WX-[12]\)$/\1/p')
[ "${#ROWS[@]}" -eq 2 ] || fail "expected two devices in the list, the log names: ${ROWS[*]:-none}"
CHOSEN=${ROWS[1]}
CHOSEN_MAC="02:51:4C:20:5A:0${CHOSEN##*-}"
echo "second row: $CHOSEN $CHOSEN_MAC"
wait_for 50 two_rows_shown || fail "the device list does not show two rows"
keys Down
shot 06-device-list-first-row
keys Down
shot 07-device-list-second-row
keys Return
wait_for 100 page_seen FramePassword1 || fail "Return on the device list did not configure the device"

# Login: the box has the focus; the password is typed over the initial one.
keys ctrl+a
typed "keys-pw1"
shot 08-login-typed
keys Return
wait_for 100 page_seen FrameSetupMethod1 || fail "the login with the typed password did not pass"
in_log "TFormUDP::RecvGetConfig()" || fail "no read after the login"

# Setup method: the automatic address is chosen (the device already has it: nothing is sent);
# Return moves on to the wireless method, whose manual setup is chosen.
shot 09-setup-method
keys Return
wait_for 100 page_seen FrameSetWlMethod1 || fail "Return on the setup method did not move on"
shot 10-wireless-method
keys Return
wait_for 100 page_seen FrameWlProfile1 || fail "Return on the wireless method did not move on"
wait_for 50 in_log "ShowSubPage() FrameWlProfSSID1" || fail "the profile did not start on its SSID page"

# SSID typed into the focused box; the security list chosen with the arrow keys (None, WEP,
# WPA-PSK); the pass phrase typed.
keys ctrl+a
typed "Keys Net"
shot 11-ssid
keys Return
wait_for 50 in_log "ShowSubPage() FrameWlProfSecurity1" || fail "Return on the SSID page did not move on"
keys Down Down
shot 12-security-wpa-psk
keys Return
wait_for 50 in_log "ShowSubPage() FrameWlProfPSK1" || fail "the WPA key page did not follow"
keys ctrl+a
typed "keys pass phrase"
shot 13-psk
keys Return
wait_for 50 in_log "ShowSubPage() FrameWlProfConfirm1" || fail "the confirmation did not follow"
shot 14-confirm-focus-next

# Return applies the profile: the real progress (the settings go out, 25 s pause, a fresh read).
keys Return
wait_for 150 in_log "TFormUDP::SendWlSetting()" || fail "the wireless settings were not sent"
shot 15-progress
wait_for 450 page_seen FrameSuccess1 || fail "no success page after the wireless change"
log_count_at_least "TFormUDP::RecvGetConfig()" 2 || fail "no read after the wireless change"
wait_for 50 focused_is "$WIZARD" || fail "the wizard did not get the keyboard focus back after the progress"
shot 16-success-focus-exit

python3 - "$WORK/devsim.jsonl" "$CHOSEN_MAC" <<'PY' || fail "the device does not hold the settings typed"
import json, sys
journal, mac = sys.argv[1], sys.argv[2]
def tlv(entry, name):
    for t in entry.get("tlvs", []):
        if isinstance(t, dict) and t.get("name") == name:
            return t.get("value")
logins, wl, others = [], None, set()
for line in open(journal):
    e = json.loads(line)
    if e.get("dir") != "rx" or e.get("action") != "answer":
        continue
    if e.get("device") != mac:
        if e.get("op") not in (None, "discover"):
            others.add(e.get("op"))
        continue
    if e.get("op") == "login":
        logins.append(e)
    if e.get("op") == "set-wl":
        wl = e
assert not others, "the other device answered %s" % sorted(others)
assert logins, "the chosen device took no login"
assert wl, "the chosen device took no wireless settings"
assert tlv(wl, "WL_SSID") == "Keys Net", tlv(wl, "WL_SSID")
assert tlv(wl, "WL_WPA_PSK") == "keys pass phrase", tlv(wl, "WL_WPA_PSK")
print("device", mac, "holds", tlv(wl, "WL_SSID"))
PY

# Exit by keys: the success page has neither field nor Next, so Exit has the focus; Return asks,
# Return says Yes.
keys Return
wait_for 50 window "QLM E2E" || fail "Return on Exit did not ask"
BOX=$(window "QLM E2E")
wait_for 50 focused_is "$BOX" || fail "the exit question did not take the keyboard focus"
wait_for 20 painted "$BOX"
shot 17-exit-question
keys Return
app_ended() { ! kill -0 "$APP" 2>/dev/null; }
wait_for 100 app_ended || fail "the program did not end after Exit"
status=0
wait "$APP" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "FAIL" "$WORK/app/QLMSetup.Log" && fail "the log reports a failure"
[ "$(xdotool getmouselocation --shell | grep -E '^[XY]=' | tr '\n' ' ')" = "$POINTER" ] || fail "the pointer moved"
echo "1 passed, 0 failed"
