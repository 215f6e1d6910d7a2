#!/usr/bin/env bash
# Two program folders of one user, A and B, through the real built program under Xvfb. They share the
# registry, and B's engine library was registered last; B's collection has an owner, A's has none.
#   1. A's own library is refused (a file others may write): A never loads B's engine and never opens B's
#      database. It shows one start-up error message naming both libraries, logs it in A's error.log, and
#      ends with a non-zero exit status once the message is answered; B's database is untouched.
#   2. A's library is trusted again: A registers its own again and starts on its own database (the first-run
#      owner form of A's empty collection shows, not B's main window); the registry then names A's library.
# Usage: two_folders.sh <built program folder>   (run under xvfb-run)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
built=$1
use_work_folder two
a="$work/A"
b="$work/B"
cp -a "$built" "$a"
cp -a "$built" "$b"

log() { echo "[two folders] ${SECONDS}s $*"; }
fail() {
  echo "[two folders] FAILED: $*" >&2
  xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | sed 's/^/[two folders]   window: /' >&2 || true
  tail -n 20 "$work/program.log" 2>/dev/null | sed 's/^/[two folders]   program: /' >&2 || true
  exit 1
}
# The library the registry names for the engine's class.
registered() {
  awk '/InprocServer32\]$/ { f = 1; next } /^\[/ { f = 0 } f && /^@=/ { sub(/^@="/, ""); sub(/"$/, ""); print; exit }' \
    "$KESTROVA_REGISTRY"
}

folder_sql "$b" "INSERT INTO tblOwner (OwnerID, LName, FName, FullName) VALUES ('O-1', 'Ray', 'Bob', 'Bob Ray')" >/dev/null
[ "$(folder_sql "$b" "SELECT FullName FROM tblOwner")" = "Bob Ray" ] || fail "B's owner row was not stored"
"$b/kregsvr" /s "$b/libzaved.so" || fail "B's library could not be registered"
[ "$(registered)" = "$b/libzaved.so" ] || fail "the registry should name B's library, names \"$(registered)\""
b_before=$(sha256sum <"$b/voravizu/zaved.ryx")

log "A with its own library refused"
chmod o+w "$a/libzaved.so"
"$a/Kestrova" >>"$work/program.log" 2>&1 &
pid=$!
box=$(find_window '^Kestrova$') || fail "no start-up message"
xdotool search --onlyvisible --name '5\.1\.1' >/dev/null 2>&1 && fail "a window of the program was shown"
grep -q "SubMain Load Procedure" "$a/error.log" || fail "no start-up entry in A's error.log"
grep -q "Error: 429" "$a/error.log" || fail "the entry is not error 429"
grep -qF "$b/libzaved.so" "$a/error.log" || fail "the entry does not name B's library"
grep -qF "$a/libzaved.so" "$a/error.log" || fail "the entry does not name A's library"
log "A's error.log: $(grep -A1 '^---' "$a/error.log" | tail -n 1 | tr -d '\r')"
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Return
status=0
wait_until ended "$pid" || fail "A did not end after its message"
wait "$pid" || status=$?
pid=
[ "$status" -ne 0 ] || fail "A ended with exit status 0 after a fatal start-up message"
[ "$(sha256sum <"$b/voravizu/zaved.ryx")" = "$b_before" ] || fail "B's database was changed"
[ ! -e "$b/error.log" ] || fail "B's folder got an error log"
[ "$(registered)" = "$b/libzaved.so" ] || fail "the registry should still name B's library"

log "A with its own library trusted again"
chmod o-w "$a/libzaved.so"
"$a/Kestrova" >>"$work/program.log" 2>&1 &
pid=$!
box=$(find_window '^Kestrova$') || fail "no backup question"
xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
xdotool key Escape # No: no backup
find_window '^Kestrova  -  5\.1\.1    User Information$' >/dev/null ||
  fail "A's first-run owner form did not show: A is not on its own database"
xdotool search --onlyvisible --name 'Main Screen Menu' >/dev/null 2>&1 && fail "a main window showed B's owner"
[ "$(registered)" = "$a/libzaved.so" ] || fail "the registry should name A's library, names \"$(registered)\""
[ "$(sha256sum <"$b/voravizu/zaved.ryx")" = "$b_before" ] || fail "B's database was changed"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
log "passed"
