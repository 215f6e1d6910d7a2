#!/usr/bin/env bash
# The files given (the data layer, the run-time layer's core, their test programs) load neither Qt Widgets nor
# Qt Gui, directly or through another library: what the dynamic loader resolves for each, as ldd lists it.
set -u
status=0
for file in "$@"; do
  if ! libraries=$(ldd "$file" 2>&1); then
    echo "cannot list the libraries of $file: $libraries"
    status=1
    continue
  fi
  hits=$(grep -E 'libQt6(Widgets|Gui)\.so' <<<"$libraries")
  if [ -n "$hits" ]; then
    echo "$file loads windowing libraries:"
    echo "$hits"
    status=1
  fi
done
[ "$status" = 0 ] && echo "no Qt Widgets or Qt Gui in: $*"
exit "$status"
