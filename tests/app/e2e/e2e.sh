#!/usr/bin/env bash
# End to end through every menu: the real built program under a real X server without a window manager,
# driven from outside by real key strokes and clicks (xdotool). Window titles are checked as windows come and
# go, and after each step the stored rows are read back through the database with its password setting.
#   1. First start with an empty owner table: the backup question, the first-run owner form (Enter moves
#      from box to box and onto Save, the next Enter presses Save), the splash, the main window, which takes
#      the keyboard as it opens, unasked and unclicked (Alt+F opens its File menu).
#   2. One add through each of the five add forms: Ctrl+X and Ctrl+V in a text box, Ctrl+X in a date picker
#      (the program and the typed text stay), a two-line note copied and pasted into a one-line box, Tab and
#      Shift+Tab through the date picker.
#   3. The eight reports opened and closed (Ctrl+W); the first, of three pages, turned with Page Down as it
#      opens, exported to PDF (its file dialog appears) and read back (pdftotext). Add Track minimized under the
#      report, the windows arranged and cascaded, Ctrl+W closes the report and Add Track is saved with what was
#      typed into it; Add Locomotive shows its Save button after each tiling.
#   4. One update of each kind and of the owner profile, rows picked with Home, Space and Enter.
#   5. One delete of each kind, answered No and then Yes; Utils reached with Alt+U twice. The lists that
#      only a click picks from (locomotives, rolling stock, full sets) get a click on their one row.
#   6. Help opened twice leaves one help viewer, which takes the keyboard as it opens; Esc closes it and the
#      keyboard goes back to the main window; About opened from there and closed, after which Alt+F opens the
#      File menu unasked; Ctrl+X (File > eXit) ends the program.
# Usage: e2e.sh <built program folder> [<artefact folder> [<e2e_grab>]]   (run under xvfb-run)
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
built=$1
artefacts=${2:-}
grab=${3:-e2e_grab}
use_work_folder e2e
cp -a "$built" "$work/program"
prog="$work/program"
"$prog/kregsvr" /s "$prog/libzaved.so"

log() { echo "[e2e] ${SECONDS}s $*"; }
windows() { xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null || true; }
fail() {
  {
    echo "[e2e] FAILED: $*"
    if [ -n "$pid" ] && ended "$pid"; then echo "[e2e]   the program has ended"; fi
    windows | sed 's/^/[e2e]   window: /'
    tail -n 20 "$work/program.log" 2>/dev/null | sed 's/^/[e2e]   program: /'
  } >&2
  if [ -n "$artefacts" ] && command -v import >/dev/null; then
    mkdir -p "$artefacts"
    import -window root "$artefacts/e2e-failed.png" || true
  fi
  exit 1
}

main_window() { focus 'Main Screen Menu' >/dev/null; }
keys() { xdotool key --delay 15 "$@"; }
# $1 times Down, one to a line: the keys down a menu to its item.
downs() {
  local i
  for ((i = 0; i < $1; i++)); do echo Down; done
}
type_text() { xdotool type --delay 8 "$1"; }
# Types each value into a box of its own, Tab taking the keyboard on to the next box between them.
type_boxes() {
  type_text "$1"
  shift
  local value
  for value; do
    keys Tab
    type_text "$value"
  done
}
running() { ! ended "$pid"; }
# Clicks at ($1, $2) inside the main window.
click_at() {
  local id
  id=$(focus 'Main Screen Menu')
  xdotool mousemove --window "$id" "$1" "$2" click 1
}

# What the main window shows, as a hash of its pixels: windows inside it (forms, report pages) told apart.
shown() { "$grab" "$(find_window 'Main Screen Menu')"; }
shows() { [ "$(shown)" = "$1" ]; }
differs() { ! shows "$1"; }
# What the main window shows once it holds still (three looks a fifth of a second apart agree), if that is not $1:
# printed; else status 1. settled waits for it. A text cursor blinking in a form never holds still.
settled_once() {
  local a b c
  a=$(shown) && sleep 0.2 && b=$(shown) && sleep 0.2 && c=$(shown) || return 1
  [ "$a" = "$b" ] && [ "$b" = "$c" ] && [ "$c" != "${1:-}" ] && echo "$c"
}
settled() { wait_until settled_once "${1:-}"; }

# The stored rows: $1 is a statement, its rows printed one to a line with the fields joined by "|".
sql() { folder_sql "$prog" "$1"; }
check() {
  local got
  got=$(sql "$1")
  [ "$got" = "$2" ] || fail "$3: \"$1\" gave \"$got\", expected \"$2\""
}
item() { sql "SELECT $2 FROM tblMain WHERE ItemID = '$1'"; }
check_item() { check "SELECT $2 FROM tblMain WHERE ItemID = '$1'" "$3" "$4"; }

# Saves an add or update form: "Is everything correct? " answered Yes, then the saved message answered No
# (the form closes).
save_and_close() {
  keys alt+s
  answer '^Kestrova$' Return
  answer "$1" Return
}

check "SELECT count(*) FROM tblOwner" "0" "the database should start without an owner"

log "first start: backup question, first-run owner form"
"$prog/Kestrova" >>"$work/program.log" 2>&1 &
pid=$!
answer '^Kestrova$' Return # Yes: make a backup
answer '^Kestrova$' Return # the backup's message
owner=$(focus '^Kestrova  -  5\.1\.1    User Information$')
for value in Lee Ann "1 Main St" Springfield il 62701 Ann@Example.org; do
  type_text "$value"
  keys Return # the next box; after the last one, Save
done
keys Return # presses Save
answer '^Record Saved Successfully$' Return
gone "$owner" || fail "the owner form stayed open"
# Nothing gives the main window the keyboard here but the program itself: no window manager, no click.
mainwin=$(find_window 'Main Screen Menu') || fail "no main window"
wait_until has_focus "$mainwin" || fail "the main window did not take the keyboard as it opened"
choose alt+f Escape Escape
main_window
title=$(xdotool search --onlyvisible --name 'Main Screen Menu' getwindowname)
[ "$title" = "Kestrova  -  5.1.1  Main Screen Menu" ] || fail "main window caption: $title"
[ -f "$prog/DBackup/zaved.ryx" ] || fail "no backup copy"
check "SELECT FullName, State, Email FROM tblOwner" "Ann Lee|IL|ann@example.org" "owner row"
if [ -n "$artefacts" ] && command -v import >/dev/null; then
  mkdir -p "$artefacts"
  import -window root "$artefacts/e2e-main-window.png" || true
fi

log "add a locomotive: Ctrl+X and Ctrl+V in the rail line"
main_window
choose alt+f Return
keys Tab
type_text "Union Pacific"
keys ctrl+a ctrl+x
keys ctrl+v Return Tab # Enter: the type; Tab: the number
type_text 4001
keys Return Tab Tab # the gauge, the curve, the colour
type_text Black
keys Return
type_text "Train Show"
keys Return
type_text 19.99
keys Return
type_text 150000.25
keys Return ctrl+a ctrl+x # the date picker: its own cut
keys Tab Tab space # one Tab to the condition, one to Yes
save_and_close '^Record Saved Successfully$'
# The save came after both Ctrl+X: the program had handled them, and stayed.
running || fail "Ctrl+X in a text box or a date picker ended the program"
window_titled 'Main Screen Menu' >/dev/null || fail "Ctrl+X in a text box or a date picker closed the main window"
check_item KSL-1 "Loco, Car, RailLine, CarNumber, CarColor, AccquiredFrom, OriginalCost, CurrentValue, Box, DateAccquired > ''" \
  "YES|NO|Union Pacific|4001|Black|Train Show|19.99|150000.25|YES|1" "locomotive row"
check_item KSL-1 "OriginalCost = 19.99 AND CurrentValue = 150000.25" "1" "the amounts as typed"

log "add rolling stock: a two-line note copied, its first line pasted into the colour"
main_window
choose alt+f Down Return
keys Tab
type_text "Santa Fe"
keys Return Tab
type_text 12
keys Return Tab Tab Tab # the gauge, the curve, the colour (left empty for now), accquired from
type_text "Hobby Shop"
keys Return
type_text 20
keys Return
type_text 25
keys Return Tab Tab space Tab # the date, the condition, Yes, the notes
type_text "Maroon"
keys Return
type_text "with gold stripes"
keys ctrl+a ctrl+c
# Back to the colour: Yes, the condition, the date (one stop), the value, the cost, accquired from, the colour.
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab ctrl+v
save_and_close '^Record Saved Successfully$'
check_item KSR-2 "Car, RailLine, CarNumber, CarColor, replace(Notes, char(10), '/'), Box" \
  "YES|Santa Fe|12|Maroon|Maroon/with gold stripes|YES" "rolling stock row"

log "add a full set"
main_window
choose alt+f Down Down Return
keys Tab
type_text "Pennsylvania"
keys Return Tab
type_text S-1
keys Return Tab Tab
type_text Green
keys Return
type_text Auction
keys Return
type_text 300
keys Return
type_text 350
keys Return Tab Tab space
save_and_close '^Record Saved Successfully$'
check_item KSS-3 "FullSet, RailLine, SetNumber, CarColor, CurrentValue" "YES|Pennsylvania|S-1|Green|350.0" \
  "full set row"

log "add track"
main_window
choose alt+f Down Down Down Return
keys Tab Tab # the gauge, the track type
type_boxes Curved 10 8 "Hobby Shop" 30 35
save_and_close '^Record Saved Successfully$'
check_item KST-4 "Track, TrackType, TrackLength, TrackPieces, OriginalCost" "YES|Curved|10|8|30.0" "track row"

log "add an accessory"
main_window
choose alt+f Down Down Down Down Return
type_boxes "Water Tower" Walthers
keys Tab Tab # the gauge, accquired from
type_boxes "Train Show" 45 50
save_and_close '^Record Saved Successfully$'
check_item KSA-5 "Accessory, AccessoryName, Manufacturer, Box" "YES|Water Tower|Walthers|NO" "accessory row"
check "SELECT count(*) FROM tblMain" "5" "rows after the adds"

log "the eight reports; the first one, of three pages, turned with Page Down and exported to PDF"
# 39 more locomotives: the locomotive report runs to three pages.
sql "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 138)
     INSERT INTO tblMain (ItemID, Manufacturer, RailLine, CarType, CarNumber, FullSet, Car, Loco, Track, Accessory,
                          OriginalCost, CurrentValue)
     SELECT 'KSL-' || i, 'Lionel', 'Erie', 'Diesel', i, 'NO', 'NO', 'YES', 'NO', 'NO', 1, 2 FROM n" >/dev/null
main_window
plain=$(settled) || fail "the main window did not hold still"
choose alt+r Return
page1=$(settled "$plain") || fail "the locomotive report was not shown"
keys Next # without a click: the report has the keyboard
page2=$(settled "$page1") || fail "Page Down in the report just opened did not turn the page"
keys Next Next # to the last page, and no further
page3=$(settled "$page2") || fail "the second Page Down did not turn the page"
keys Prior Prior
wait_until shows "$page1" || fail "Page Up did not come back to the first page"
running || fail "the program ended in the report"
keys shift+Tab space # from the pages back to Export PDF...
focus '^Export to PDF$' >/dev/null
type_text "$work/locomotives.pdf"
answer '^Export to PDF$' Return
# Written whole once the reader finds its pages.
wait_until pdfinfo "$work/locomotives.pdf" >/dev/null 2>&1 || fail "no PDF was written"
pdf=$(pdftotext -layout "$work/locomotives.pdf" - 2>/dev/null) || fail "no readable PDF"
for text in "Ann Lee Collection" "Locomotives" "KSL-1" "Union Pacific" "4001"; do
  grep -q -- "$text" <<<"$pdf" || fail "the PDF lacks \"$text\""
done
pages=$(pdfinfo "$work/locomotives.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
[ "$pages" = 3 ] || fail "the locomotive report has $pages pages, not 3"
main_window
keys ctrl+w
wait_until shows "$plain" || fail "Ctrl+W did not close the locomotive report"
# Each report is shown, and gone again after Ctrl+W. A report without rows would show its message instead.
report_shown() {
  window_titled '^Kestrova$' >/dev/null && fail "report $1 showed a message"
  settled_once "$plain"
}
for downs in 1 2 3 4 5 6 7; do
  main_window
  choose alt+r $(downs "$downs") Return
  wait_until report_shown "$downs" >/dev/null || fail "report $downs was not shown"
  keys ctrl+w
  wait_until shows "$plain" || fail "Ctrl+W did not close report $downs"
done
running || fail "the program ended among the reports"
sql "DELETE FROM tblMain WHERE ItemID LIKE 'KSL-1__'" >/dev/null

log "Windows menu: Add Track minimized keeps its word when Ctrl+W closes the report on top; tiling keeps the add forms whole"
main_window
choose alt+f Return # Add Locomotive
main_window
choose alt+f Down Down Down Return # Add Track
keys Tab Tab                       # its track type
type_text Flextrack
main_window
choose alt+r Return # the Locomotive Report, on top of the cascade
# Add Track's text cursor blinks until the report takes the keyboard: only then does the window hold still.
cascaded=$(settled "$plain") || fail "the locomotive report was not shown over the add forms"
# Add Track's minimize button: at the right end of the title bar of the cascade's second window.
click_at 392 51
wait_until differs "$cascaded" || fail "the click on Add Track's minimize button changed nothing"
main_window
choose alt+w Up Return # Arrange Icons (the last item)
main_window
choose alt+w Return # Cascade
main_window
keys ctrl+w # closes the report, the window on top
main_window
choose alt+f Down Down Down Return # Add Track again: the open one comes back with its word
keys Tab                           # its length
type_boxes 12 6 "Hobby Shop" 30 35
save_and_close '^Record Saved Successfully$'
check "SELECT TrackType, TrackLength, TrackPieces, AccquiredFrom FROM tblMain WHERE TrackType LIKE 'Flex%'" \
  "Flextrack|12|6|Hobby Shop" "the track saved from the form that was minimized"
sql "DELETE FROM tblMain WHERE TrackType = 'Flextrack'" >/dev/null
# The add forms keep their size when tiled: Add Locomotive, in front of Add Track, shows its Save button where
# it always has it (at the top left of the client area), and a click on it asks its question (answered No).
main_window
choose alt+f Down Down Down Return # Add Track, empty
main_window
choose alt+f Return # Add Locomotive in front
for tile in "Tile Vertically:Down" "Tile Horizontally:Down Down"; do
  main_window
  choose alt+w ${tile#*:} Return
  click_at 417 380
  find_window '^Kestrova$' >/dev/null || fail "Add Locomotive's Save was out of sight after Windows > ${tile%%:*}"
  answer '^Kestrova$' n
done
main_window
keys ctrl+w # Add Locomotive, empty
main_window
keys ctrl+w # Add Track, empty

log "a save without edits: a line break, a tab and the amounts stay as stored"
# Every column but DateMod, each quoted as the database holds it.
columns=$(sql "PRAGMA table_info(tblMain)" | cut -d '|' -f 2 | grep -vx DateMod | sed 's/.*/quote(&)/' | paste -sd ',')
sql "UPDATE tblMain SET RailLine = 'Union Pacific' || char(10) || 'UP', CarColor = 'Black' || char(9) || 'Silver', Notes = NULL WHERE ItemID = 'KSL-1'" >/dev/null
before=$(item KSL-1 "$columns")
main_window
choose alt+u Return    # Update > Locomotives
keys Home space Return # the first row, picked by Enter
if [ -n "$artefacts" ] && command -v import >/dev/null && settled "$plain" >/dev/null; then
  import -window root "$artefacts/e2e-update-as-stored.png" || true
fi
save_and_close '^Record Updated Successfully$'
[ "$(item KSL-1 "$columns")" = "$before" ] || fail "a save without edits changed the row: $(item KSL-1 "$columns") (was $before)"
[ "$(item KSL-1 "DateMod IS NOT NULL")" = "1" ] || fail "the save without edits was not made"
log "stored before and after the save: $(tr '\n' '/' <<<"$before")"

log "update each kind and the owner profile"
update() { # $1: downs in the Update menu, $2: tabs from the list to the field, $3: the new text, $4: saved title
  main_window
  choose alt+u $(downs "$1") Return
  keys Home space Return # the list's first row, picked by Enter
  for _ in $(seq 1 "$2"); do keys Tab; done
  type_text "$3"
  save_and_close "$4"
}
update 0 2 "Union Pacific Railroad" '^Record Updated Successfully$'
check_item KSL-1 "RailLine, CarNumber, replace(CarColor, char(9), '<tab>'), Notes IS NULL, OriginalCost" \
  "Union Pacific Railroad|4001|Black<tab>Silver|1|19.99" "locomotive after its update"
update 1 2 "Santa Fe Railway" '^Record Saved Successfully$'
check_item KSR-2 "RailLine, CarColor" "Santa Fe Railway|Maroon" "rolling stock after its update"
update 2 2 "Pennsylvania Railroad" '^Record Updated Successfully$'
check_item KSS-3 "RailLine, SetNumber" "Pennsylvania Railroad|S-1" "full set after its update"
update 3 3 "Straight" '^Record Saved Successfully$'
check_item KST-4 "TrackType, TrackLength" "Straight|10" "track after its update"
update 4 1 "Lighted Water Tower" '^Record Updated Successfully$'
check_item KSA-5 "AccessoryName, Manufacturer" "Lighted Water Tower|Walthers" "accessory after its update"
main_window
choose alt+u Down Down Down Down Down Return # the owner form
keys Tab Tab Tab                             # from the last name to the city
type_text Chicago
save_and_close '^Record Saved Successfully$'
check "SELECT FullName, City FROM tblOwner" "Ann Lee|Chicago" "owner after the update"

log "delete each kind: No, then Yes"
# The first row of a list at the top of a delete form, the form at the top left of the main window's client
# area: under the menu bar, the child window's title bar, the form's title and the list's header.
row_x=60
row_y=112
pick() { # $1: click or enter
  if [ "$1" = click ]; then
    click_at "$row_x" "$row_y"
  else
    keys Home space Return
  fi
}
delete() { # $1: downs in the Utils menu, $2: how its list picks, $3: the item
  main_window
  choose alt+u alt+u $(downs "$1") Return # the second menu with the access key U
  pick "$2"
  keys Tab Return # Delete, pressed by Enter
  answer '^\*\* WARNING \*\*$' n
  answer '^Kestrova$' Return # not deleted
  check "SELECT count(*) FROM tblMain WHERE ItemID = '$3'" "1" "$3 after No"
  main_window
  [ "$2" = click ] || keys shift+Tab # back to the list
  pick "$2"
  keys Tab Return
  answer '^\*\* WARNING \*\*$' y
  answer '^Record Deleted Successfully$' n
  check "SELECT count(*) FROM tblMain WHERE ItemID = '$3'" "0" "$3 after Yes"
}
delete 0 click KSL-1
delete 1 click KSR-2
delete 2 click KSS-3
delete 3 enter KST-4
delete 4 enter KSA-5
check "SELECT count(*) FROM tblMain" "0" "rows after the deletes"

log "help twice, and about"
main_window
keys ctrl+h
helpwin=$(find_window '^Kestrova Help$') || fail "no help viewer"
wait_until has_focus "$helpwin" || fail "the help viewer did not take the keyboard as it opened"
main_window
keys ctrl+h # the viewer open already comes to the front; no second one
wait_until has_focus "$helpwin" || fail "the help viewer did not come to the front"
# The second viewer handed its page over and ended.
one_viewer() { [ "$(pgrep -cf "^$prog/khelp " || true)" = 1 ]; }
wait_until one_viewer || fail "Ctrl+H twice left $(pgrep -cf "^$prog/khelp ") help viewers running"
viewers=$(xdotool search --onlyvisible --name '^Kestrova Help$' 2>/dev/null | wc -l)
[ "$viewers" = 1 ] || fail "Ctrl+H twice left $viewers help viewers"
keys Escape
gone "$helpwin" || fail "Esc did not close the help viewer"
wait_until has_focus "$mainwin" || fail "the keyboard did not go back to the main window when the help viewer closed"
keys ctrl+t
answer '^Kestrova$' Return # Enter on OK closes the about box
running || fail "the program ended with the about box"
choose alt+f Escape Escape # the keys reach the main window again, unasked

log "File > eXit"
main_window
keys ctrl+x
wait_until ended "$pid" || fail "the program did not end"
wait "$pid" || true
pid=

log "done"
