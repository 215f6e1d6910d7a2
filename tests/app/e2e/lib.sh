# What the end-to-end scripts share: a work folder of their own, waits for a condition with a generous limit,
# windows found by their titles and given the keyboard, menu items picked, and a program folder's stored rows.

# Makes the work folder $work (named after $1) that is removed, with the program $pid ended, when the script
# exits; the registry, the runtime folder and the home folder are kept in it, apart from the user's.
use_work_folder() {
  work=$(mktemp -d "/tmp/kestrova-$1.XXXXXX")
  pid=
  trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
  export KESTROVA_REGISTRY="$work/registry.ini"
  export XDG_RUNTIME_DIR="$work/runtime"
  export HOME="$work/home"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
  unset KESTROVA_PROGRAM_DIR QT_QPA_PLATFORM
}

# How long, in seconds, a script waits for something that must happen (a window, a file, a key's effect): only
# a failure waits this long, so it is generous enough for a machine with every core busy.
patience=${KESTROVA_E2E_PATIENCE:-90}

# Runs the command $@ every tenth of a second until it succeeds (status 0), for at most $patience seconds
# (status 1). What the command prints when it succeeds is printed.
wait_until() {
  local end=$((SECONDS + patience))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# The newest visible window whose title matches the extended regular expression $1; prints its id.
window_titled() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
  [ -n "$id" ] && echo "$id"
}
# The same, waited for.
find_window() { wait_until window_titled "$1"; }

# Whether the process $1 has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# Windows of the program, found, focused and answered (the script defines fail, which ends it with a message).
# Whether the window $1 is no longer shown; gone waits for it.
not_shown() { ! xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; }
gone() { wait_until not_shown "$1"; }
# Whether the window $1 has the keyboard focus.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Gives the window $1 the keyboard focus; status 0 once it has it.
take_focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
  has_focus "$1"
}
# Gives the window $1 the keyboard focus, asked again until it has it: the keys sent next land in it.
focus_on() { wait_until take_focus "$1" || fail "the window $1 did not take the keyboard"; }
# Gives the window titled $1 the keyboard focus; prints its id.
focus() {
  local id
  id=$(find_window "$1") || fail "no window \"$1\""
  focus_on "$id"
  echo "$id"
}
# Answers the window titled $1 with the keys that follow, once it has the keyboard, and waits until it has gone.
answer() {
  local title=$1 id
  shift
  id=$(focus "$title")
  xdotool key --delay 30 "$@"
  gone "$id" || fail "\"$title\" was still open after $*"
}

# Whether a menu of the program is open: a popup in a window of its own, which the X server lets no window manager
# handle (override-redirect), unlike the program's other windows.
menu_open() {
  local id
  for id in $(xdotool search --onlyvisible --class '^Kestrova$' 2>/dev/null); do
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
      return 0
    fi
  done
  return 1
}
menu_closed() { ! menu_open; }
# Picks a menu item in the window that has the keyboard: the key $1 opens its menu, the keys that follow pick the
# item. While a menu is open the X server hands it every key, and a key it handed the menu that the program reads
# only after the menu has closed is lost; so the keys go on once the menu has opened, and the keys sent after the
# pick go once it has closed (its command then runs before the program reads them).
choose() {
  xdotool key "$1"
  wait_until menu_open || fail "no menu opened with $1"
  shift
  xdotool key --delay 15 "$@"
  wait_until menu_closed || fail "a menu was still open after $*"
}

# The rows of the statement $2 in the collection of the program folder $1, one to a line with the fields
# joined by "|", read with the folder's own password setting.
folder_sql() {
  local pw
  pw=$(sed -n 's/^Password=//p' "$1/voravizu/zaved.ini" | tr -d '\r')
  printf "PRAGMA key='%s';\n%s;\n" "${pw//\'/\'\'}" "$2" | sqlcipher -batch "$1/voravizu/zaved.ryx" 2>&1
}
