#!/usr/bin/env bash
# End to end: the real built program under a real X server, driven from outside by real key strokes.
# First start with an empty owner table: answer the backup question, fill and save the first-run form, see
# the splash and the main window, leave through File > eXit. Then the owner row is in the database and a
# second start skips the owner form.
# Usage: startup_e2e.sh <built program folder> <artefact folder>   (run under xvfb-run)
set -euo pipefail
built=$1
artefacts=${2:-}
work=$(mktemp -d /tmp/kestrova-e2e.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -a "$built" "$work/program"
prog="$work/program"
export KESTROVA_REGISTRY="$work/registry.ini"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset KESTROVA_PROGRAM_DIR QT_QPA_PLATFORM
"$prog/kregsvr" /s "$prog/libzaved.so"

log() { echo "[e2e] $*"; }
fail() { echo "[e2e] FAILED: $*"; xdotool search --name '.' getwindowname %@ 2>/dev/null | sed 's/^/[e2e]   window: /' || true; exit 1; }

# Waits for a window whose name matches, then gives it the keyboard focus.
focus_window() {
  local name=$1 id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n 1 || true)
    if [ -n "$id" ]; then
      xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" || true
      sleep 0.3
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  return 1
}

owner_count() {
  local pw
  pw=$(sed -n 's/^Password=//p' "$prog/voravizu/zaved.ini")
  printf "PRAGMA key='%s';\nSELECT count(*) || '|' || ifnull(max(FullName),'') FROM tblOwner;\n" "$pw" \
    | sqlcipher "$prog/voravizu/zaved.ryx" | tail -n 1
}

[ "$(owner_count)" = "0|" ] || fail "the database should start without an owner"

log "first start"
"$prog/Kestrova" & pid=$!
focus_window '^Kestrova$' >/dev/null || fail "no backup question"
xdotool key Return                         # Yes: make a backup
focus_window '^Kestrova$' >/dev/null || fail "no backup message"
xdotool key Return
focus_window 'User Information' >/dev/null || fail "no first-run owner form"
for value in Lee Ann "1 Main St" Springfield il 62701 Ann@Example.org; do
  xdotool type --delay 20 "$value"
  xdotool key Return                       # Enter moves to the next box, then to Save
done
xdotool key space                          # press Save
focus_window 'Record Saved Successfully' >/dev/null || fail "no saved message"
xdotool key Return
focus_window 'Main Screen Menu' >/dev/null || fail "no main window"
main_title=$(xdotool search --onlyvisible --name 'Main Screen Menu' getwindowname)
[ "$main_title" = "Kestrova  -  5.1.1  Main Screen Menu" ] || fail "caption: $main_title"
if [ -n "$artefacts" ] && command -v import >/dev/null; then
  mkdir -p "$artefacts"; import -window root "$artefacts/e2e-main-window.png" || true
fi
xdotool key ctrl+x                         # File > eXit
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
kill -0 $pid 2>/dev/null && fail "the program did not end"
[ "$(owner_count)" = "1|Ann Lee" ] || fail "owner row: $(owner_count)"
[ -f "$prog/DBackup/zaved.ryx" ] || fail "no backup copy"

log "second start"
"$prog/Kestrova" & pid=$!
focus_window '^Kestrova$' >/dev/null || fail "no backup question on the second start"
xdotool key Tab Return                     # No
focus_window 'Main Screen Menu' >/dev/null || fail "no main window on the second start"
xdotool search --onlyvisible --name 'User Information' >/dev/null 2>&1 && fail "the owner form came again"
xdotool key ctrl+x
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
kill -0 $pid 2>/dev/null && fail "the program did not end"
log "done"
