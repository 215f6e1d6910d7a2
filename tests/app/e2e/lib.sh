# What the end-to-end scripts share: a work folder of their own, waits for a condition with a generous limit,
# windows found by their titles, and a program folder's stored rows.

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
# Gives the window titled $1 the keyboard focus; prints its id.
focus() {
  local id
  id=$(find_window "$1") || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  echo "$id"
}
# Answers the window titled $1 with the keys that follow, and waits until it has gone.
answer() {
  local title=$1 id
  shift
  id=$(focus "$title")
  xdotool key --delay 30 "$@"
  gone "$id" || fail "\"$title\" was still open after $*"
}

# The rows of the statement $2 in the collection of the program folder $1, one to a line with the fields
# joined by "|", read with the folder's own password setting.
folder_sql() {
  local pw
  pw=$(sed -n 's/^Password=//p' "$1/voravizu/zaved.ini" | tr -d '\r')
  printf "PRAGMA key='%s';\n%s;\n" "${pw//\'/\'\'}" "$2" | sqlcipher -batch "$1/voravizu/zaved.ryx" 2>&1
}
