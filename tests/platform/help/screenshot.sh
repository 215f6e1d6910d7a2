#!/usr/bin/env bash
# Starts the help viewer on the help file under Xvfb; the viewer saves a picture of its window and ends.
# Usage: screenshot.sh <khelp> <help file> <picture.png>
set -euo pipefail
viewer=$1 helpfile=$2 picture=$3
mkdir -p "$(dirname "$picture")"
rm -f "$picture"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
export QT_QPA_PLATFORM=xcb
export KESTROVA_SCREENSHOT=$picture
timeout 90 xvfb-run -a -n 190 -s "-screen 0 1280x900x24" "$viewer" "$helpfile"
if [ ! -s "$picture" ]; then
  echo "no picture was saved to $picture"
  exit 1
fi
size=$(stat -c %s "$picture")
# A window with the contents tree and a page is far larger than an empty picture.
if [ "$size" -lt 20000 ]; then
  echo "the picture $picture is suspiciously small ($size bytes)"
  exit 1
fi
echo "saved $picture ($size bytes)"
