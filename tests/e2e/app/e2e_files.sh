#!/usr/bin/env bash
# The program's own files when things go wrong, with the real program on a virtual screen in a
# network namespace beside simulated access points:
#   full-disk  the log's disk fills up during start-up: the program goes on (it searches, asks,
#              ends with 0), the log ends at the limit with at most one cut line, and the next start
#              begins on a line of its own;
#   killed     the program killed at start-up, while the search is logged, and in the middle of a
#              session: each time the next start works (the single-instance lock went with the
#              killed copy and the main log is free again), every line of the log reads whole, and
#              no file of its own is changed or left behind;
#   race       two copies started at the same instant, many times: exactly one shows the launcher,
#              the other leaves at once with 0 and says why in the log; neither crashes.
#
# usage: e2e_files.sh full-disk|killed|race <dist folder> <qlm-devsim> <screenshot folder>
set -euo pipefail

MODE=$1
DIST=$2
DEVSIM=$3
SHOTS=$4/e2e/files-$MODE
TAG=f${MODE:0:2}
. "$(cd "$(dirname "$0")" && pwd)/../common/e2e_lib.sh"

LOG="$WORK/app/QLMSetup.Log"
# Overflow logs are the program's own only where two copies meet.
OWN_LOGS=QLMSetup.Log
[ "$MODE" = race ] && OWN_LOGS="QLMSetup*.Log"
INI="$WORK/app/QLMSetup.ini"

# Starts the program as the lib does, after the shell commands given (limits, signal dispositions).
start_program_with() {
    bash -c "$1; exec ip netns exec '$NS_PC' env -u XDG_RUNTIME_DIR TMPDIR='$WORK/tmp' '$WORK/app/QLMSetup'" \
        >>"$WORK/app.out" 2>&1 &
    APP=$!
    PIDS+=($APP)
}
is_program() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$WORK/app/QLMSetup" ]; }
app_ended() { ! kill -0 "$APP" 2>/dev/null; }

# Every line of a log file reads whole: "(hh:mm:ss:mmm 0xID) text" or empty, ended by CR LF, no
# NUL bytes. A line cut by a full disk (a prefix of a whole line) is allowed only where $2 allows
# one: at the very end ("end") or followed by the next run's start line ("restart").
check_log() {
    python3 - "$1" "${2:-none}" "${3:-0}" <<'PY' || fail "the log $1 breaks its rules"
import re, sys
path, allow, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(path, "rb").read()
assert b"\0" not in data, "NUL bytes in the log"
whole = re.compile(rb"^\(\d\d:\d\d:\d\d:\d\d\d 0x[0-9A-F]+\) [^\r\n]*$")
prefix = re.compile(rb"^\((\d{1,2}(:(\d{1,2}(:(\d{1,2}(:(\d{1,3}( (0(x([0-9A-F]+(\)( [^\r\n]*)?)?)?)?)?)?)?)?)?)?)?)?)?$")
lines = data.split(b"\r\n")
ends_whole = lines[-1] == b""
if ends_whole:
    lines = lines[:-1]
cut = []
for i, l in enumerate(lines):
    if l == b"" or whole.match(l):
        continue
    assert prefix.match(l), "line %d is no log line: %r" % (i + 1, l[:80])
    cut.append(i)
for i in cut:
    last = i == len(lines) - 1 and not ends_whole
    restart = i + 1 < len(lines) and lines[i + 1].endswith(b") == START LOG ==")
    assert (allow == "end" and last) or (allow == "restart" and restart), \
        "cut line %d (%r) %s" % (i + 1, lines[i][-40:], "at the end" if last else "not followed by a start line")
assert len(cut) <= (1 if allow != "none" else 0), "%d cut lines" % len(cut)
if allow == "end":
    assert len(data) == limit, "the log holds %d bytes, the disk %d" % (len(data), limit)
else:
    assert ends_whole, "the log does not end on a line end"
print("%s: %d lines, %d cut" % (path.rsplit("/", 1)[-1], len(lines), len(cut)))
PY
}

# What the program may leave in its folder: the files it came with and its log, unchanged settings.
snapshot_folder() { (cd "$WORK/app" && find . -type f ! -name "$OWN_LOGS" -printf '%p %s %T@\n' | sort; sha256sum QLMSetup.ini); }

# Launcher Exit button (335, 228, 193, 39): the program ends with 0.
close_launcher() {
    local launcher
    launcher=$(window "QLM E2E Launcher")
    [ -n "$launcher" ] || fail "no launcher to close"
    click "$launcher" 430 247
    wait_for 100 app_ended || fail "the program did not end after the launcher's Exit"
    local status=0
    wait "$APP" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status after the launcher's Exit"
}

kill_program() {
    kill -9 "$APP" 2>/dev/null || true
    wait "$APP" 2>/dev/null || true
    WIZARD=
}

# A start after whatever came before: the launcher shows, the main log takes the start line.
start_shows_launcher() {
    local starts
    starts=$(count_log "== START LOG ==")
    start_program_with ":"
    wait_for 100 window "QLM E2E Launcher" || fail "no launcher on the start after: $1"
    wait_for 50 log_count_at_least "== START LOG ==" $((starts + 1)) || fail "the start after $1 did not log into the main log"
    in_log "FAIL another instance is running" && fail "the start after $1 found the lock still held"
    return 0
}

setup_network
start_screen
prepare_program
start_devices <<JSON
{
    "count": 2, "name_pattern": "QLM-205WX-%d", "mac": "02:51:4C:20:5A:01", "password": "qovex",
    "reply": "unicast",
    "lan": { "mode": "static", "ip": "$DEV_ADDR", "mask": "255.255.255.0", "gateway": "192.168.1.254" }
}
JSON
BEFORE=$(snapshot_folder)
discovers_heard() { [ "$(grep -c '"dir":"rx".*"op":"discover"' "$WORK/devsim.jsonl" 2>/dev/null || echo 0)" -ge "$1" ]; }

case $MODE in
full-disk)
    # Earlier runs' lines, then a disk with room for a few hundred bytes more: the file may grow to
    # the next KiB and no further (a write across the limit is cut short, later ones fail).
    python3 - "$LOG" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    for i in range(12):
        f.write(b"(09:00:00:%03d 0x1F) an earlier run's line %02d\r\n" % (i, i))
PY
    cp "$LOG" "$WORK/earlier.Log"
    KIB=$(( $(stat -c %s "$LOG") / 1024 + 1 ))
    LIMIT=$((KIB * 1024))
    start_program_with "ulimit -f $KIB; trap '' XFSZ"
    wait_for 100 is_program "$APP" || fail "the program did not start"
    # The disk-full signal is ignored, so the program sees failing writes instead of dying.
    sigign=$(awk '/^SigIgn:/ { print $2 }' "/proc/$APP/status")
    (( (0x$sigign >> 24) & 1 )) || fail "SIGXFSZ is not ignored in the program (SigIgn $sigign)"
    wait_for 100 window "QLM E2E Launcher" || fail "the launcher did not appear with a full disk"
    shot 01-launcher
    # The program goes on: the wizard, the licence accepted, the tutorial and the device list,
    # whose search reaches the devices (their journal, as the log cannot tell any more).
    click "$(window "QLM E2E Launcher")" 430 108
    wait_for 100 window "QLM E2E Wizard" || fail "the wizard did not appear with a full disk"
    WIZARD=$(window "QLM E2E Wizard")
    click "$WIZARD" 56 352
    click "$WIZARD" 534 402
    click "$WIZARD" 534 402
    wait_for 100 discovers_heard 2 || fail "no search reached the devices with a full disk"
    [ "$(stat -c %s "$LOG")" -eq "$LIMIT" ] || fail "the log did not fill the disk: $(stat -c %s "$LOG") of $LIMIT bytes"
    shot 02-device-list
    exit_with_yes_no_log() {
        click "$WIZARD" 66 402
        wait_for 50 window "QLM E2E" || fail "no exit question with a full disk"
        xdotool windowfocus --sync "$(window "QLM E2E")" key Return
        wait_for 100 app_ended || fail "the program did not end after Exit with a full disk"
        local status=0
        wait "$APP" || status=$?
        [ "$status" -eq 0 ] || fail "exit status $status with a full disk"
    }
    exit_with_yes_no_log
    cmp -n "$(stat -c %s "$WORK/earlier.Log")" "$LOG" "$WORK/earlier.Log" || fail "earlier lines of the log changed"
    check_log "$LOG" end "$LIMIT"
    # Room again: the next run's first line starts on a line of its own.
    WIZARD=
    start_shows_launcher "a full disk"
    close_launcher
    check_log "$LOG" restart
    ;;
killed)
    # At the very start, before the program could do anything.
    start_program_with ":"
    wait_for 100 is_program "$APP" || fail "the program did not start"
    kill_program
    start_shows_launcher "a kill at once"
    # During start-up, as soon as the start line is there.
    kill_program
    check_log "$LOG"
    starts=$(count_log "== START LOG ==")
    start_program_with ":"
    wait_for 100 log_count_at_least "== START LOG ==" $((starts + 1)) || fail "no start line"
    kill_program
    check_log "$LOG"
    start_shows_launcher "a kill during start-up"
    # While the search is logged: requests and replies are being dumped.
    walk_to_device_list_kill() {
        click "$(window "QLM E2E Launcher")" 430 108
        wait_for 100 window "QLM E2E Wizard" || fail "the wizard did not appear"
        WIZARD=$(window "QLM E2E Wizard")
        wait_for 50 painted "$WIZARD" || fail "the wizard shows nothing"
        click "$WIZARD" 56 352
        step_to FrameTutorial1
        step_to FrameDevList1
    }
    rx=$(count_log "\[Rx\]")
    walk_to_device_list_kill
    wait_for 100 log_count_at_least "\[Rx\]" $((rx + 1)) || fail "no reply dumped"
    kill_program
    check_log "$LOG"
    start_shows_launcher "a kill while the search was logged"
    # In a session: logged in, the new address sent, the wizard pausing before it reads again.
    walk_to_device_list_kill
    searches=$(count_log "TFormUDP::TimerWaitTimer() 1")
    wait_for 100 log_count_at_least "TFormUDP::TimerWaitTimer() 1" $((searches + 1)) || fail "the search did not end"
    click "$WIZARD" 150 188
    step_to FramePassword1
    step_to FrameSetupMethod1
    click "$WIZARD" 64 283
    step_to FrameDevIPCfg1
    click "$WIZARD" 307 181
    xdotool windowfocus --sync "$WIZARD"
    xdotool key ctrl+a type 77
    click "$WIZARD" 534 402
    wait_for 100 in_log "TFormUDP::SendIPSetting()" || fail "the address was not sent"
    wait_for 50 in_log "TFormUDP::RecvSetConfig()" || fail "the device did not answer the address"
    shot 01-session
    kill_program
    check_log "$LOG"
    start_shows_launcher "a kill in a session"
    shot 02-launcher-after
    close_launcher
    check_log "$LOG"
    ;;
race)
    ROUNDS=${RACE_ROUNDS:-20}
    GATE="$WORK/gate"
    : > "$GATE"
    for round in $(seq 1 "$ROUNDS"); do
        # Both copies wait at one gate and leave it together.
        exec 8>"$GATE"
        flock -x 8
        COPIES=()
        for copy in 1 2; do
            bash -c "exec 9<'$GATE'; flock -s 9; exec 9<&-; exec ip netns exec '$NS_PC' env -u XDG_RUNTIME_DIR TMPDIR='$WORK/tmp' '$WORK/app/QLMSetup'" \
                >>"$WORK/app.out" 2>&1 8>&- &
            COPIES+=($!)
        done
        PIDS+=("${COPIES[@]}")
        at_gate() { [ "$(readlink "/proc/$1/fd/9")" = "$GATE" ]; }
        wait_for 50 at_gate "${COPIES[0]}" || fail "round $round: the first copy never reached the gate"
        wait_for 50 at_gate "${COPIES[1]}" || fail "round $round: the second copy never reached the gate"
        exec 8>&-
        # One leaves at once, with 0.
        one_left() { ! kill -0 "${COPIES[0]}" 2>/dev/null || ! kill -0 "${COPIES[1]}" 2>/dev/null; }
        wait_for 100 one_left || fail "round $round: both copies still run"
        if kill -0 "${COPIES[0]}" 2>/dev/null; then APP=${COPIES[0]}; LOSER=${COPIES[1]}; else APP=${COPIES[1]}; LOSER=${COPIES[0]}; fi
        status=0
        wait "$LOSER" || status=$?
        [ "$status" -eq 0 ] || fail "round $round: the copy that left ended with $status"
        # The other shows the launcher, and only it.
        wait_for 100 window "QLM E2E Launcher" || fail "round $round: no launcher"
        [ "$(xdotool search --onlyvisible --name '^QLM E2E Launcher$' | wc -l)" -eq 1 ] || fail "round $round: two launchers"
        [ "$(xdotool getwindowpid "$(window "QLM E2E Launcher")")" = "$APP" ] || fail "round $round: the launcher is not the running copy's"
        close_launcher
    done
    shot 01-last-round
    # Every start logged, every refused start said why, in the main log or an overflow log.
    python3 - "$WORK/app" "$ROUNDS" <<'PY' || fail "the logs do not tell each start"
import glob, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
starts = fails = 0
for path in glob.glob(folder + "/QLMSetup*.Log"):
    text = open(path, "rb").read()
    starts += text.count(b") == START LOG ==\r\n")
    fails += text.count(b") FAIL another instance is running\r\n")
assert starts == 2 * rounds, "%d start lines for %d starts" % (starts, 2 * rounds)
assert fails == rounds, "%d refused starts logged for %d rounds" % (fails, rounds)
print("%d rounds: %d starts, %d refused" % (rounds, starts, fails))
PY
    for f in "$WORK/app/"QLMSetup*.Log; do check_log "$f"; done
    ;;
*)
    fail "unknown mode $MODE"
    ;;
esac

# The program wrote nothing in its folder but its logs, and never its settings.
AFTER=$(snapshot_folder)
[ "$BEFORE" = "$AFTER" ] || fail "files of the program folder changed: $(diff <(echo "$BEFORE") <(echo "$AFTER"))"
echo "1 passed, 0 failed"
