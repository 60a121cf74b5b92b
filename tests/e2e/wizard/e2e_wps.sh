#!/usr/bin/env bash
# The real program on a virtual screen at its real timing, the Wi-Fi Protected Setup road: launcher,
# licence, tutorial, device list (the real 4 s search), the second of two access points chosen,
# login, the setup method left on the automatic address the device already has, the wireless
# method switched to WPS, the push-button method, Next: the device accepts, reports "Start WSC
# Process" and then "Configured", the wizard pauses 10 s and reads the settings, and the success
# page follows; Exit with Yes. The PC (one adapter with two addresses) and the devices live in
# network namespaces of their own. Pictures of every page passed land in
# <screenshot folder>/e2e/wps-*.png.
#
# usage: e2e_wps.sh <dist folder> <qlm-devsim> <screenshot folder>
set -euo pipefail

DIST=$1
DEVSIM=$2
SHOTS=$3/e2e/wps
TAG=wp
. "$(cd "$(dirname "$0")" && pwd)/../common/e2e_lib.sh"

setup_network
start_screen
prepare_program
start_devices <<JSON
{
    "count": 2, "name_pattern": "QLM-205WX-%d", "mac": "02:51:4C:20:5A:01", "password": "qovex",
    "reply": "unicast",
    "lan": { "mode": "dhcp", "ip": "$DEV_ADDR", "mask": "255.255.255.0", "gateway": "192.168.1.254" },
    "wps_script": [ { "delay_ms": 500, "status": 3 }, { "delay_ms": 1000, "status": 34 } ]
}
JSON
start_program

walk_to_device_list
[ "${#ROWS[@]}" -eq 2 ] || fail "expected two devices in the list, the log names: ${ROWS[*]:-none}"
CHOSEN=${ROWS[1]}
CHOSEN_MAC="02:51:4C:20:5A:0${CHOSEN##*-}"
echo "second row: $CHOSEN $CHOSEN_MAC"
click "$WIZARD" 150 203
next_to FramePassword1
shot 05-login

next_to FrameSetupMethod1
shot 06-setup-method
# The automatic address is chosen and the device already obtains its address so: nothing is sent.
next_to FrameSetWlMethod1
# Wireless method: Wi-Fi Protected Setup (radio button at 48, 88 in the group box).
click "$WIZARD" 80 216
shot 07-wireless-method
next_to FrameWPSMethod1
shot 08-wps
# The push-button method is chosen on entry; Next starts it.
click "$WIZARD" 534 402
wait_for 150 in_log "TFormUDP::SendWPSPBC()" || fail "the push-button request was not sent"
wait_for 100 in_log "RecvWPSStatus 3=Start WSC Process" || fail "no start status taken"
shot 09-wps-progress
wait_for 100 in_log "RecvWPSStatus 34=Configured" || fail "no configured status taken"
# 10 s pause after "Configured", then the read.
wait_for 200 log_count_at_least "Page() FrameSuccess1$" 1 || fail "no success page after WPS"
shot 10-success

python3 - "$WORK/devsim.jsonl" "$CHOSEN_MAC" <<'PY' || fail "the device did not run WPS for the wizard"
import json, sys
journal, mac = sys.argv[1], sys.argv[2]
ops = [(e["dir"], e.get("op"), e.get("action")) for e in map(json.loads, open(journal)) if e.get("device") == mac]
assert ("rx", "wps-pbc", "answer") in ops, ops
events = [e for e in map(json.loads, open(journal)) if e.get("device") == mac and e.get("op") == "event"]
assert len(events) == 2, "events sent: %d" % len(events)
after = ops[ops.index(("rx", "wps-pbc", "answer")):]
assert ("tx", "get-config", None) in after or any(o[:2] == ("tx", "get-config") for o in after), "no read after WPS"
print("device ran WPS and was read afterwards")
PY

# The log: status events in order, the pause of 10 s between "Configured" and the read.
check_trace <<'PY'
import datetime
def at(pattern):
    for l in lines:
        if pattern in l:
            h, m, s, ms = map(int, re.match(r"^\((\d\d):(\d\d):(\d\d):(\d\d\d) ", l).groups())
            return ((h * 60 + m) * 60 + s) * 1000 + ms
    raise AssertionError("no line with %r" % pattern)
configured = at("RecvWPSStatus 34=Configured")
reads = [l for l in lines if "TFormUDP::SendGetConfig()" in l]
read = None
for l in lines:
    if "TFormUDP::SendGetConfig()" in l:
        h, m, s, ms = map(int, re.match(r"^\((\d\d):(\d\d):(\d\d):(\d\d\d) ", l).groups())
        t = ((h * 60 + m) * 60 + s) * 1000 + ms
        if t >= configured:
            read = t
            break
assert read is not None, "no read after Configured"
assert 9900 <= read - configured <= 12000, "read %d ms after Configured" % (read - configured)
pbc = [d for h, d in dumps if h.startswith("[Tx]") and d[15] == 4]
assert pbc and any(t == 0x6B for t, _ in tlvs(pbc[-1])), "the push-button request dump"
PY

exit_with_yes 11-exit-question
echo "1 passed, 0 failed"
