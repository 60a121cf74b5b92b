#!/usr/bin/env bash
# The real program on a virtual screen, driven by mouse and keyboard like a person, at the
# program's real timing: launcher, licence, tutorial, device list filled by two simulated access
# points on another subnet, the second one chosen, login, a static address typed into the address
# control, a WPA-PSK profile typed on the wireless pages, the confirmation, the success page, and
# exit with its question. The PC (one adapter with two addresses) and the devices live in network
# namespaces of their own, so no packet leaves this test. Every step waits for a condition (a log
# line, a window), each with a time bound. A picture of every page passed lands in
# <screenshot folder>/e2e/wizard-*.png.
#
# usage: e2e_wizard.sh <dist folder> <qlm-devsim> <screenshot folder>
set -euo pipefail

DIST=$1
DEVSIM=$2
SHOTS=$3/e2e/wizard
TAG=wz
. "$(cd "$(dirname "$0")" && pwd)/../common/e2e_lib.sh"

setup_network
start_screen
prepare_program
# Two access points, MACs 02:51:4C:20:5A:01 and :02, named QLM-205WX-1 and QLM-205WX-2, both at
# the device namespace's address.
start_devices <<JSON
{
    "count": 2, "name_pattern": "QLM-205WX-%d", "mac": "02:51:4C:20:5A:01", "password": "qovex",
    "reply": "unicast",
    "lan": { "mode": "static", "ip": "$DEV_ADDR", "mask": "255.255.255.0", "gateway": "192.168.1.254" }
}
JSON
start_program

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

walk_to_device_list
[ "${#ROWS[@]}" -eq 2 ] || fail "expected two devices in the list, the log names: ${ROWS[*]:-none}"
CHOSEN=${ROWS[1]}
CHOSEN_MAC="02:51:4C:20:5A:0${CHOSEN##*-}"
echo "second row: $CHOSEN $CHOSEN_MAC"

# Choose the second row of the list (24+32, 104+16+47: header, then rows of about 15 pixels) and
# Configure.
click "$WIZARD" 150 203
next_to FramePassword1

# Exit, answered No: the wizard stays.
click "$WIZARD" 66 402
wait_for 50 window "QLM E2E" || fail "no exit question"
BOX=$(window "QLM E2E")
xdotool windowfocus --sync "$BOX" key Escape
wait_for 50 no_window "QLM E2E" || fail "the exit question stayed after No"
window "QLM E2E Wizard" | grep -q . || fail "the wizard closed although the answer was No"
shot 05-login

# The login page: the box holds the initial password, which the simulated devices share. Login
# logs in to the device chosen on the list and reads its settings.
next_to FrameSetupMethod1
log_count_at_least "TFormUDP::RecvGetConfig()" 1 || fail "no read after the login"
heard_login() { logins | grep -q .; }
wait_for 50 heard_login || fail "no device heard a login"
logins | awk -v mac="$CHOSEN_MAC" '$2 != mac { bad = 1 } END { exit bad }' \
    || fail "the login names another device than $CHOSEN_MAC: $(logins)"
shot 06-setup-method

# Setup method: the static address (radio button at 32, 155 in the group box), Next.
click "$WIZARD" 64 283
next_to FrameDevIPCfg1
# The address page: the device's address is in the boxes; its last box, all of it chosen, becomes 77.
click "$WIZARD" 307 181
xdotool windowfocus --sync "$WIZARD"
xdotool key ctrl+a type 77
shot 07-address
click "$WIZARD" 534 402
# The change goes out, the device answers, the wizard pauses 25 s and reads the settings again.
wait_for 150 in_log "TFormUDP::SendIPSetting()" || fail "the changed address was not sent"
shot 08-address-progress
wait_for 450 log_count_at_least "Page() FrameSetWlMethod1$" 1 || fail "no wireless method page after the change"
log_count_at_least "TFormUDP::RecvGetConfig()" 2 || fail "no read after the address change"
shot 09-wireless-method

# Wireless method: manual setup is chosen; Next to the SSID page, which takes a new name.
next_to FrameWlProfile1
wait_for 50 log_count_at_least "Page() FrameWlProfSSID1$" 1 || fail "the profile did not start on its SSID page"
xdotool windowfocus --sync "$WIZARD"
xdotool key ctrl+a type "E2E Net"
shot 10-ssid
next_to FrameWlProfSecurity1
# Security: the list (160, 85 in the group box) opened with a click, WPA-PSK chosen by keys.
click "$WIZARD" 274 215
xdotool key Down Down Return
shot 11-security
next_to FrameWlProfPSK1
# The WPA key page: the pass phrase box has the focus.
xdotool windowfocus --sync "$WIZARD"
xdotool key ctrl+a type "e2e pass phrase"
shot 12-psk
next_to FrameWlProfConfirm1
shot 13-confirm
# Next applies the profile: the wireless settings go out, the wizard pauses 25 s and reads again.
click "$WIZARD" 534 402
wait_for 150 in_log "TFormUDP::SendWlSetting()" || fail "the wireless settings were not sent"
wait_for 450 log_count_at_least "Page() FrameSuccess1$" 1 || fail "no success page after the wireless change"
log_count_at_least "TFormUDP::RecvGetConfig()" 3 || fail "no read after the wireless change"
shot 14-success

# What the chosen device holds now: the set requests it took (its journal decodes every request it
# answered) and its last configuration reply.
python3 - "$WORK/devsim.jsonl" "$CHOSEN_MAC" <<'PY' || fail "the device does not hold the settings typed"
import json, sys
journal, mac = sys.argv[1], sys.argv[2]
def tlv(entry, name):
    for t in entry.get("tlvs", []):
        if isinstance(t, dict) and t.get("name") == name:
            return t.get("value")
sets, last_config = {}, None
for line in open(journal):
    e = json.loads(line)
    if e.get("device") != mac:
        continue
    if e.get("dir") == "rx" and e.get("action") == "answer" and e.get("op") in ("set-lan", "set-wl"):
        sets[e["op"]] = e
    if e.get("dir") == "tx" and e.get("op") == "get-config":
        last_config = e
lan, wl = sets.get("set-lan"), sets.get("set-wl")
assert lan and wl, "set requests answered: %s" % sorted(sets)
assert tlv(lan, "LAN_IP") == "192.168.1.77", "LAN_IP %s" % tlv(lan, "LAN_IP")
assert tlv(wl, "WL_SSID") == "E2E Net", tlv(wl, "WL_SSID")
assert tlv(wl, "WL_WPA_PSK") == "e2e pass phrase", tlv(wl, "WL_WPA_PSK")
assert last_config, "no configuration reply sent"
assert tlv(last_config, "LAN_IP") == "192.168.1.77", "last read: LAN_IP %s" % tlv(last_config, "LAN_IP")
assert tlv(last_config, "WL_SSID") == "E2E Net", "last read: SSID %s" % tlv(last_config, "WL_SSID")
print("device holds", tlv(last_config, "LAN_IP"), tlv(last_config, "WL_SSID"))
PY

# The log: the last configuration reply was dumped deciphered, its records readable, holding the
# new address and name.
check_trace <<'PY'
configs = [d for h, d in dumps if h.startswith("[Rx]") and d[15] == 3]
assert configs, "no configuration reply dumped"
last = dict(tlvs(configs[-1]))
assert last.get(0x50) == b"E2E Net", "SSID record in the last dump: %r" % last.get(0x50)
assert last.get(0x31) == bytes([192, 168, 1, 77]), "address record in the last dump: %r" % last.get(0x31)
assert b"E2E Net".hex(" ").upper() in " ".join(msgs), "the SSID bytes are not in the log"
wl = [d for h, d in dumps if h.startswith("[Tx]") and d[15] == 4 and any(t == 0x6A for t, _ in tlvs(d))]
assert wl and dict(tlvs(wl[-1]))[0x6A] == b"e2e pass phrase", "the wireless request dump"
PY

exit_with_yes 15-exit-question
echo "1 passed, 0 failed"
