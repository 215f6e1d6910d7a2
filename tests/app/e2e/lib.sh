# What the end-to-end scripts share: a work folder of their own, windows found by their titles, and a program
# folder's stored rows.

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

# The newest visible window whose title matches the extended regular expression $1, waited for; prints its id.
find_window() {
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Windows of the program, found, focused and answered (the script defines fail, which ends it with a message).
# Waits until the window $1 is no longer shown.
gone() {
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}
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
