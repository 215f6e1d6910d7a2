#!/usr/bin/env bash
# Two program folders of one user, A and B, through the real built program under Xvfb. They share the
# registry, and B's engine library was registered last; B's collection has an owner, A's has none.
#   1. A's own library is refused (a file others may write): A never loads B's engine and never opens B's
#      database. It shows one start-up error message naming both libraries, logs it in A's error.log, and
#      ends with a non-zero exit status once the message is answered; B's database is untouched.
#   1a. A renamed (kestrova-app) with a library that only the program takes (libkreport.so) writable by others: the
#      running program is checked with what it takes from its folder whatever its name, and A shows one start-up
#      message naming that library, logs it, and ends with a non-zero exit status.
#   2. A's library is trusted again: A registers its own again and starts on its own database (the first-run
#      owner form of A's empty collection shows, not B's main window); the registry then names A's library.
#   3. A's libzaved.so is a symbolic link to B's before the start: A shows one start-up message naming both
#      libraries and ends with a non-zero exit status; B's database is untouched.
#   4. A runs on its own library, which is then replaced by a link to B's: the Update list A opens next shows A's
#      locomotive (both collections hold one under the same ItemID), the save goes into A's database, and B's
#      database stays byte for byte as it was.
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

# Starts A (its program $1, Kestrova when not given), whose start is refused: its one start-up message ($box) shows,
# and no window of the program.
start_refused() {
  "${1:-$a/Kestrova}" >>"$work/program.log" 2>&1 &
  pid=$!
  box=$(find_window '^Kestrova$') || fail "no start-up message"
  if xdotool search --onlyvisible --name '5\.1\.1' >/dev/null 2>&1; then
    fail "a window of the program was shown"
  fi
}
# Answers A's start-up message: A ends with a non-zero exit status, and B's folder is as it was.
ends_after_message() {
  local status=0
  focus_on "$box"
  xdotool key Return
  wait_until ended "$pid" || fail "A did not end after its message"
  wait "$pid" || status=$?
  pid=
  [ "$status" -ne 0 ] || fail "A ended with exit status 0 after a fatal start-up message"
  [ "$(sha256sum <"$b/voravizu/zaved.ryx")" = "$b_before" ] || fail "B's database was changed"
  [ ! -e "$b/error.log" ] || fail "B's folder got an error log"
}

folder_sql "$b" "INSERT INTO tblOwner (OwnerID, LName, FName, FullName) VALUES ('O-1', 'Ray', 'Bob', 'Bob Ray')" >/dev/null
[ "$(folder_sql "$b" "SELECT FullName FROM tblOwner")" = "Bob Ray" ] || fail "B's owner row was not stored"
"$b/kregsvr" /s "$b/libzaved.so" || fail "B's library could not be registered"
[ "$(registered)" = "$b/libzaved.so" ] || fail "the registry should name B's library, names \"$(registered)\""
b_before=$(sha256sum <"$b/voravizu/zaved.ryx")

log "A with its own library refused"
chmod o+w "$a/libzaved.so"
start_refused
grep -q "SubMain Load Procedure" "$a/error.log" || fail "no start-up entry in A's error.log"
grep -q "Error: 429" "$a/error.log" || fail "the entry is not error 429"
grep -qF "$b/libzaved.so" "$a/error.log" || fail "the entry does not name B's library"
grep -qF "$a/libzaved.so" "$a/error.log" || fail "the entry does not name A's library"
log "A's error.log: $(grep -A1 '^---' "$a/error.log" | tail -n 1 | tr -d '\r')"
ends_after_message
[ "$(registered)" = "$b/libzaved.so" ] || fail "the registry should still name B's library"
chmod o-w "$a/libzaved.so"

log "A renamed, with a library that only the program takes writable by others"
mv "$a/Kestrova" "$a/kestrova-app"
chmod o+w "$a/libkreport.so"
rm -f "$a/error.log"
start_refused "$a/kestrova-app"
grep -qF "the file \"$a/libkreport.so\" can be changed by other users" "$a/error.log" ||
  fail "the entry does not name libkreport.so: $(tr -d '\r' <"$a/error.log")"
ends_after_message
chmod o-w "$a/libkreport.so"
mv "$a/kestrova-app" "$a/Kestrova"

log "A with its own library trusted again"
"$a/Kestrova" >>"$work/program.log" 2>&1 &
pid=$!
box=$(find_window '^Kestrova$') || fail "no backup question"
focus_on "$box"
xdotool key Escape # No: no backup
find_window '^Kestrova  -  5\.1\.1    User Information$' >/dev/null ||
  fail "A's first-run owner form did not show: A is not on its own database"
xdotool search --onlyvisible --name 'Main Screen Menu' >/dev/null 2>&1 && fail "a main window showed B's owner"
[ "$(registered)" = "$a/libzaved.so" ] || fail "the registry should name A's library, names \"$(registered)\""
[ "$(sha256sum <"$b/voravizu/zaved.ryx")" = "$b_before" ] || fail "B's database was changed"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# A locomotive $2 on the rail line $3 in the collection of the folder $1.
add_loco() {
  folder_sql "$1" "INSERT INTO tblMain (ItemID, Manufacturer, RailLine, CarType, CarNumber, Gauge, Curve, CarColor,
    AccquiredFrom, OriginalCost, CurrentValue, DateAdd, FullSet, Car, Loco, Track, Accessory, Condition, Box)
    VALUES ('$2', 'Lionel', '$3', 'Steam', '4001', 'O', 'O-27', 'Black', 'Shop', 19.99, 25, '2024-01-02T10:00:00', 'NO',
    'NO', 'YES', 'NO', 'NO', 'Excellent', 'Yes')" >/dev/null
}
folder_sql "$a" "INSERT INTO tblOwner (OwnerID, LName, FName, FullName) VALUES ('O-1', 'Lee', 'Ann', 'Ann Lee')" >/dev/null
add_loco "$a" KSL-1 "A Line"
add_loco "$b" KSL-1 "B Line"
[ "$(folder_sql "$a" "SELECT RailLine FROM tblMain WHERE ItemID = 'KSL-1'")" = "A Line" ] || fail "A's locomotive was not stored"
b_before=$(sha256sum <"$b/voravizu/zaved.ryx")

log "A's library a link to B's before the start"
mv "$a/libzaved.so" "$a/libzaved.own"
ln -s "$b/libzaved.so" "$a/libzaved.so"
rm -f "$a/error.log"
start_refused
grep -q "Error: 429" "$a/error.log" || fail "no error 429 in A's error.log"
grep -qF "\"$a/libzaved.so\" is a link to \"$b/libzaved.so\" in another folder" "$a/error.log" ||
  fail "the entry does not name both libraries: $(tr -d '\r' <"$a/error.log")"
ends_after_message

log "A's library replaced by a link to B's while A runs"
rm "$a/libzaved.so"
mv "$a/libzaved.own" "$a/libzaved.so"
"$a/Kestrova" >>"$work/program.log" 2>&1 &
pid=$!
answer '^Kestrova$' Escape # No: no backup
main=$(find_window 'Main Screen Menu') || fail "A's main window did not show"
mv "$a/libzaved.so" "$a/libzaved.own"
ln -s "$b/libzaved.so" "$a/libzaved.so"
focus_on "$main"
choose alt+u Return                      # Update > Locomotives
xdotool key --delay 15 Home space Return # the first row, picked by Enter
xdotool key --delay 15 Tab Tab # from the list to the rail line
xdotool type --delay 8 "Union Pacific"
xdotool key --delay 15 alt+s
answer '^Kestrova$' Return # Is everything correct? Yes
answer '^Record Updated Successfully$' Return
[ "$(folder_sql "$a" "SELECT RailLine FROM tblMain WHERE ItemID = 'KSL-1'")" = "Union Pacific" ] ||
  fail "the save did not go into A's database: $(folder_sql "$a" "SELECT RailLine FROM tblMain")"
[ "$(folder_sql "$b" "SELECT RailLine FROM tblMain WHERE ItemID = 'KSL-1'")" = "B Line" ] || fail "B's locomotive changed"
[ "$(sha256sum <"$b/voravizu/zaved.ryx")" = "$b_before" ] || fail "B's database was changed"
[ ! -e "$b/error.log" ] || fail "B's folder got an error log"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
rm "$a/libzaved.so"
mv "$a/libzaved.own" "$a/libzaved.so"
log "passed"
