# Shared by the end-to-end walks: a PC and a LAN of access points in network namespaces of their
# own, a virtual screen, the program in a folder of its own, and the small helpers every step uses.
#
#   PC namespace                                  device namespace
#   pc0 02:10:00:00:00:05  ------ veth ------  eth0 02:20:00:00:00:01
#       10.0.0.5/24                                192.168.1.1/24, default route out of eth0
#       172.16.0.9/24
#
# The PC has no other adapter (its loopback stays down), so every request leaves exactly once per
# address of pc0. The devices share no subnet with the PC: they answer by unicast to the sender,
# which needs their default route; the PC accepts replies from a subnet it has no route to
# (rp_filter 0), as a PC without strict reverse-path filtering does.
#
# The sourcing script sets DIST, DEVSIM, SHOTS (folder for its pictures) and TAG (a short name).

SKIP=77
E2E_COMMON=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PC_MAC=02:10:00:00:00:05
PC_ADDR1=10.0.0.5
PC_ADDR2=172.16.0.9
DEV_ADDR=192.168.1.1

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for network namespaces"; exit $SKIP; }
for tool in Xvfb xdotool xwd ip python3 sysctl; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit $SKIP; }
done

NS_PC="qlm${TAG}$$-pc"
NS_DEV="qlm${TAG}$$-dev"
WORK=$(mktemp -d)
PIDS=()
WIZARD=
cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    ip netns del "$NS_PC" 2>/dev/null || true
    ip netns del "$NS_DEV" 2>/dev/null || true
    [ -n "${KEEP_E2E:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program log"; cat "$WORK/app/QLMSetup.Log" 2>/dev/null || true
    echo "--- program output"; cat "$WORK/app.out" 2>/dev/null || true
    echo "--- device output"; cat "$WORK/devsim.out" 2>/dev/null || true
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

setup_network() {
    ip netns add "$NS_PC" || fail "cannot create $NS_PC"
    ip netns add "$NS_DEV" || fail "cannot create $NS_DEV"
    ip -n "$NS_PC" link add pc0 address "$PC_MAC" type veth peer name eth0 netns "$NS_DEV"
    ip -n "$NS_DEV" link set eth0 address 02:20:00:00:00:01
    ip -n "$NS_PC" addr add "$PC_ADDR1/24" dev pc0
    ip -n "$NS_PC" addr add "$PC_ADDR2/24" dev pc0
    ip -n "$NS_DEV" addr add "$DEV_ADDR/24" dev eth0
    ip -n "$NS_DEV" link set lo up
    ip -n "$NS_PC" link set pc0 up
    ip -n "$NS_DEV" link set eth0 up
    ip -n "$NS_DEV" route add default dev eth0
    local key
    for key in all default pc0; do
        ip netns exec "$NS_PC" sysctl -q -w "net.ipv4.conf.$key.rp_filter=0"
    done
}

# A virtual screen; it tells its display number when it is ready. -noreset: programs connect one
# after another, and a reset between them would refuse the next one.
start_screen() {
    exec 5<> <(:)
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    PIDS+=($!)
    read -r -t 10 -u 5 DISPLAY_NUM || fail "no virtual screen"
    export DISPLAY=":$DISPLAY_NUM"
}

# The program's folder: the distribution, an empty log (which switches logging on) and settings.
prepare_program() {
    mkdir -p "$WORK/app" "$WORK/tmp" "$SHOTS"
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
}

# qlm-devsim in the device namespace with the JSON settings given on standard input.
start_devices() {
    cat > "$WORK/devsim.json"
    ip netns exec "$NS_DEV" "$DEVSIM" --config "$WORK/devsim.json" --journal "$WORK/devsim.jsonl" \
        >"$WORK/devsim.out" 2>&1 &
    PIDS+=($!)
    wait_for 100 grep -q "listening" "$WORK/devsim.out" || fail "the simulated devices did not start"
}

start_program() {
    ip netns exec "$NS_PC" env -u XDG_RUNTIME_DIR TMPDIR="$WORK/tmp" "$WORK/app/QLMSetup" >"$WORK/app.out" 2>&1 &
    APP=$!
    PIDS+=($APP)
}

window() { xdotool search --onlyvisible --name "^$1\$" | head -n 1; }
no_window() { ! window "$1" | grep -q .; }
in_log() { grep -q -- "$1" "$WORK/app/QLMSetup.Log"; }
count_log() { tr -d '\r' <"$WORK/app/QLMSetup.Log" | grep -c -- "$1" || true; }
log_count_at_least() { [ "$(count_log "$1")" -ge "$2" ]; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Clicks Next and waits until the wizard shows the page named (its n-th visit).
next_to() {
    local page=$1 visit=${2:-1}
    click "$WIZARD" 534 402
    wait_for 100 log_count_at_least "Page() $page\$" "$visit" || fail "$page did not follow"
}
# Clicks Next and waits until the wizard shows the page named once more than before.
step_to() {
    local page=$1 seen
    seen=$(count_log "Page() $page\$")
    click "$WIZARD" 534 402
    wait_for 100 log_count_at_least "Page() $page\$" $((seen + 1)) || fail "$page did not follow"
}
# Whether a window shows anything yet (a window just mapped may not be painted).
painted() {
    xwd -id "$1" -silent 2>/dev/null | python3 -c 'import sys; d = sys.stdin.buffer.read(); sys.exit(0 if d[4096:].strip(b"\0") else 1)'
}
# A picture of the wizard with the program's windows above it (message boxes and the progress
# window, captioned with the program's title), or, before the wizard shows, the whole screen.
shot() {
    if [ -z "$WIZARD" ]; then
        xwd -root -silent 2>/dev/null | python3 "$E2E_COMMON/xwd2png.py" "$SHOTS/$1.png" || echo "no picture for $1"
        return 0
    fi
    local above=() w n=0 X Y WIDTH HEIGHT SCREEN BX BY
    for w in $(xdotool search --onlyvisible --name '^QLM E2E$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        BX=$X BY=$Y
        n=$((n + 1))
        xwd -id "$w" -silent >"$WORK/above$n.xwd" 2>/dev/null || continue
        above+=("$WORK/above$n.xwd" "$BX" "$BY")
    done
    eval "$(xdotool getwindowgeometry --shell "$WIZARD")"
    local i
    for ((i = 1; i < ${#above[@]}; i += 3)); do
        above[i]=$((above[i] - X))
        above[i + 1]=$((above[i + 1] - Y))
    done
    xwd -id "$WIZARD" -silent 2>/dev/null | python3 "$E2E_COMMON/xwd2png.py" "$SHOTS/$1.png" "${above[@]}" \
        || echo "no picture for $1"
}

# Launcher → Setup Wizard → licence accepted → tutorial → device list searched (the real 4 s).
# Leaves ROWS with the device names in the order of the list.
walk_to_device_list() {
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
    wait_for 100 log_count_at_least "Page() FrameLicense1\$" 1 || fail "no licence page"
    shot 02-licence

    # Accept the licence (box at 24+24, 104+16+224), then Next.
    click "$WIZARD" 56 352
    next_to FrameTutorial1
    shot 03-tutorial
    next_to FrameDevList1

    # The device list searches at once; the devices answer over UDP, and the rows follow the
    # order of the replies in the log.
    wait_for 100 in_log "TFormUDP::SendDiscover()" || fail "the device list did not start a search"
    wait_for 100 in_log "TFormUDP::TimerWaitTimer() 1" || fail "the discovery wait did not end"
    mapfile -t ROWS < <(tr -d '\r' <"$WORK/app/QLMSetup.Log" | sed -n 's/^.*  DevName=\(QLM-205WX-[12]\)$/\1/p')
    shot 04-device-list
}

# Exit, answered Yes: the program ends with status 0 and its log names no failure.
exit_with_yes() {
    click "$WIZARD" 66 402
    wait_for 50 window "QLM E2E" || fail "no exit question"
    local box
    box=$(window "QLM E2E")
    wait_for 20 painted "$box"
    shot "$1"
    xdotool windowfocus --sync "$box" key Return
    app_ended() { ! kill -0 "$APP" 2>/dev/null; }
    wait_for 100 app_ended || fail "the program did not end after Exit"
    local status=0
    wait "$APP" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    grep -q "FAIL" "$WORK/app/QLMSetup.Log" && fail "the log reports a failure"
    return 0
}

# What the log traced, checked against the device's journal: every request is dumped once, in
# plain, before it leaves; it leaves once per PC address, each copy from that address and naming
# the PC's adapter; every reply is dumped deciphered. Extra checks per walk follow as Python
# statements on standard input, with `dumps` (list of (head, bytes)), `journal` and `tlvs(bytes)`.
check_trace() {
    local extra
    extra=$(cat)
    python3 - "$WORK/app/QLMSetup.Log" "$WORK/devsim.jsonl" "$PC_ADDR1" "$PC_ADDR2" "$PC_MAC" "$DEV_ADDR" \
        "$extra" <<'PY' || fail "the log or the journal does not show the exchanges"
import json, re, sys
log_path, journal_path, addr1, addr2, pc_mac, dev_addr, extra = sys.argv[1:8]
lines = [l.rstrip("\r\n") for l in open(log_path, encoding="latin-1")]
msgs = [re.sub(r"^\(\d\d:\d\d:\d\d:\d\d\d 0x[0-9A-F]+\) ", "", l) for l in lines if l]
hexline = re.compile(r"^([0-9A-F]{2} ){1,16}$")

# Dumps: a head line, then its byte lines.
dumps, i = [], 0
while i < len(msgs):
    m = msgs[i]
    if m.startswith("[Tx] ") or m.startswith("[Rx] "):
        data = bytearray()
        i += 1
        while i < len(msgs) and hexline.match(msgs[i]):
            data += bytes.fromhex(msgs[i])
            i += 1
        size = int(m.rsplit("size=", 1)[1])
        assert len(data) == size, "dump of %d bytes under %r" % (len(data), m)
        dumps.append((m, bytes(data)))
    else:
        i += 1

def tlvs(packet):
    out, p, payload = [], 0, packet[18:18 + int.from_bytes(packet[16:18], "big")]
    while len(payload) - p >= 2:
        t, n = payload[p], payload[p + 1]
        assert p + 2 + n <= len(payload), "record 0x%X runs past the payload" % t
        out.append((t, payload[p + 2:p + 2 + n]))
        p += 2 + n
    return out

OPS = {0: "discover", 1: "login", 2: "logout", 3: "get-config", 4: "set"}
# Each request operation's own line is followed by exactly one dump of the request.
sends = [m for m in msgs if re.match(r"^TFormUDP::Send\w+\(\)$", m)]
tx = [d for d in dumps if d[0].startswith("[Tx]")]
assert len(tx) == len(sends), "%d requests logged, %d dumped" % (len(sends), len(tx))
for head, data in tx:
    assert data[:8] == b"SWP12345" and data[8] == 2, "a request dump that is not a packet: %r" % head

# The sockets: one per PC address, nothing else.
addrs = sorted(re.findall(r"IP=([\d.]+), Iface=", "\n".join(msgs)))
assert set(addrs) == {addr1, addr2}, "sockets opened on %s" % addrs

journal = [json.loads(l) for l in open(journal_path)]
rx = [e for e in journal if e.get("dir") == "rx"]
# Every request left once per PC address: the devices heard each dumped request twice, once from
# each address, each copy naming the PC's adapter.
heard = {}
for e in rx:
    heard.setdefault(e.get("device"), []).append(e)
for dev, entries in heard.items():
    ops = {}
    for e in entries:
        assert e.get("mac", "").upper() == pc_mac, "a copy names %s" % e.get("mac")
        ops.setdefault(e["opcode"], []).append(e["from"])
    for op, froms in ops.items():
        n1 = froms.count(addr1 + ":5433")
        n2 = froms.count(addr2 + ":5433")
        assert n1 == n2 and n1 + n2 == len(froms), "%s heard op %d from %s" % (dev, op, froms)
discovers = sum(1 for m in sends if m == "TFormUDP::SendDiscover()")
for dev, entries in heard.items():
    got = sum(1 for e in entries if e["opcode"] == 0)
    assert got == 2 * discovers, "%s heard %d discovers for %d sent" % (dev, got, discovers)

# Replies: dumped from the device's address, and (except discover replies, which travel plain)
# after deciphering: the records read as plain records.
rxd = [d for d in dumps if d[0].startswith("[Rx]")]
assert rxd, "no reply dumped"
for head, data in rxd:
    assert head.startswith("[Rx] %s:" % dev_addr), head
    tlvs(data)
exec(extra)
print("trace: %d requests, each dumped once and heard from %s and %s; %d replies dumped" % (len(sends), addr1, addr2, len(rxd)))
PY
}
