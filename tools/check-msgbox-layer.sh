#!/usr/bin/env bash
# Every message box goes through the forms run-time layer (rt::MsgBox), so tests can script them:
# nothing outside the layer's widgets part (platform/runtime/widgets) may use QMessageBox directly.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
hits=$(grep -rn --include='*.cpp' --include='*.h' -E 'QMessageBox' \
         "$root/app" "$root/engine" "$root/platform" "$root/tools" 2>/dev/null \
       | grep -v "^$root/platform/runtime/widgets/")
if [ -n "$hits" ]; then
  echo "QMessageBox used outside the message-box layer:"
  echo "$hits"
  exit 1
fi
echo "no direct QMessageBox outside platform/runtime/widgets"
