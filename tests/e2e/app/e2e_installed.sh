#!/usr/bin/env bash
# The distribution folder as a user gets it: written by `cmake --install`, moved to another place
# (under a folder whose name has a blank) and started from there, from another working folder, on a
# virtual screen. The folder holds exactly the program, its settings, the licence and the guide; the
# program needs no run path into the build; the launcher's User Guide button hands the desktop the
# guide of the folder it was started from, which is the guide the build wrote. The archive that
# cpack writes holds the same four files in one folder.
#
# usage: e2e_installed.sh <build folder> <screenshot folder>
set -euo pipefail

BUILD=$1
SHOTS=$2/e2e/installed
TAG=in
. "$(cd "$(dirname "$0")" && pwd)/../common/e2e_lib.sh"
for tool in cmake cpack readelf tar; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit $SKIP; }
done
mkdir -p "$SHOTS" "$WORK/tmp"

SHIPPED="License.txt QLMSetup QLMSetup.ini UserGuide.pdf"
listing() { (cd "$1" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ' | sed 's/ $//'); }

# Installed, then moved: nothing may point back to where it was installed.
cmake --install "$BUILD" --prefix "$WORK/installed" >"$WORK/install.out" 2>&1 \
    || { cat "$WORK/install.out"; fail "cmake --install failed"; }
[ "$(listing "$WORK/installed")" = "$SHIPPED" ] || fail "the installed folder holds: $(listing "$WORK/installed")"
mkdir -p "$WORK/moved here"
mv "$WORK/installed" "$WORK/moved here/QLM-205WX"
FOLDER="$WORK/moved here/QLM-205WX"
rmdir "$WORK/installed" 2>/dev/null || true
readelf -d "$FOLDER/QLMSetup" | grep -E "RPATH|RUNPATH" && fail "the installed program carries a run path"
ldd "$FOLDER/QLMSetup" | grep "not found" && fail "the installed program misses libraries"
cmp "$FOLDER/UserGuide.pdf" "$BUILD/dist/UserGuide.pdf" || fail "the installed guide is not the one the build wrote"
grep -qx "UserGuide=UserGuide.pdf" "$FOLDER/QLMSetup.ini" || fail "the installed settings do not name the guide"

# The desktop's helpers: a PDF viewer is registered, and opening a document only notes its name.
mkdir -p "$WORK/desktop"
cat >"$WORK/desktop/xdg-mime" <<'SH'
#!/bin/sh
case "$2" in
filetype) echo application/pdf ;;
default) echo qlm-test-viewer.desktop ;;
*) exit 1 ;;
esac
SH
cat >"$WORK/desktop/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$1" >>'$WORK/opened'
SH
chmod +x "$WORK/desktop/xdg-mime" "$WORK/desktop/xdg-open"

start_screen
(cd / && exec env -u XDG_RUNTIME_DIR PATH="$WORK/desktop:$PATH" TMPDIR="$WORK/tmp" QLM_ADAPTERS=lo \
    "$FOLDER/QLMSetup") >"$WORK/app.out" 2>&1 &
APP=$!
PIDS+=($APP)
# The shipped settings name the launcher after the product.
wait_for 100 window "QLM-205WX Setup Wizard" || fail "the launcher did not appear"
LAUNCHER=$(window "QLM-205WX Setup Wizard")
wait_for 50 painted "$LAUNCHER" || fail "the launcher shows nothing"
shot 01-launcher

# User Guide button (335, 134, 193, 39).
click "$LAUNCHER" 431 153
wait_for 100 test -s "$WORK/opened" || fail "the User Guide button opened nothing"
[ "$(wc -l <"$WORK/opened")" -eq 1 ] || fail "the guide was opened more than once: $(cat "$WORK/opened")"
OPENED=$(cat "$WORK/opened")
[ "$(realpath "$OPENED")" = "$(realpath "$FOLDER/UserGuide.pdf")" ] \
    || fail "the launcher opened $OPENED, not the guide of $FOLDER"
echo "opened: $OPENED"

# Exit (335, 228, 193, 39): the program ends with 0.
click "$LAUNCHER" 430 247
app_ended() { ! kill -0 "$APP" 2>/dev/null; }
wait_for 100 app_ended || fail "the program did not end after Exit"
status=0
wait "$APP" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

# The archive: one folder with the same four files.
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.out" 2>&1 \
    || { cat "$WORK/cpack.out"; fail "cpack failed"; }
ARCHIVE=$(find "$WORK/package" -maxdepth 1 -name 'QLM-205WX-Setup-*.tar.gz')
[ -n "$ARCHIVE" ] || fail "cpack wrote no archive: $(ls "$WORK/package")"
TOP=$(basename "$ARCHIVE" .tar.gz)
LISTED=$(tar -tzf "$ARCHIVE" | grep -v '/$' | sort | tr '\n' ' ' | sed 's/ $//')
EXPECTED=$(for f in $SHIPPED; do echo "$TOP/$f"; done | sort | tr '\n' ' ' | sed 's/ $//')
[ "$LISTED" = "$EXPECTED" ] || fail "the archive lists: $LISTED"
mkdir -p "$WORK/unpacked"
tar -xzf "$ARCHIVE" -C "$WORK/unpacked"
cmp "$WORK/unpacked/$TOP/UserGuide.pdf" "$BUILD/dist/UserGuide.pdf" || fail "the archive's guide is not the one the build wrote"
readelf -S "$WORK/unpacked/$TOP/QLMSetup" | grep -q "\.debug_info" && fail "the archive's program carries debugging information"
echo "archive: $(basename "$ARCHIVE"): $LISTED"
echo "1 passed, 0 failed"
