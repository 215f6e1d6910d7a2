#!/usr/bin/env bash
# Every program and library in the program folder given looks for the libraries it needs in its own folder alone:
# its dynamic section's search path (RUNPATH or RPATH), as readelf -d shows it, is $ORIGIN, and one that needs
# libraries has it. A folder of the build tree there would be searched by a copied program folder too, and the
# program refuses at its start a file of its folder that looks for its libraries anywhere else.
set -u
folder=${1:?usage: check-program-runpath.sh <program folder>}
status=0
count=0
while IFS= read -r -d '' file; do
  magic=
  IFS= read -r -n 4 magic <"$file" 2>/dev/null
  [ "$magic" = $'\x7fELF' ] || continue
  count=$((count + 1))
  if ! dynamic=$(readelf -d "$file" 2>&1); then
    echo "cannot read the dynamic section of $file: $dynamic"
    status=1
    continue
  fi
  if grep -q '(NEEDED)' <<<"$dynamic" && ! grep -qE '\((RUNPATH|RPATH)\)' <<<"$dynamic"; then
    echo "$file needs libraries but has no search path"
    status=1
  fi
  while IFS= read -r line; do
    [[ $line =~ \[(.*)\] ]] || continue
    # Each entry between colons, an empty one (the current folder) too.
    path=${BASH_REMATCH[1]}
    while :; do
      entry=${path%%:*}
      if [ "$entry" != '$ORIGIN' ] && [ "$entry" != '${ORIGIN}' ]; then
        echo "$file searches \"$entry\": $line"
        status=1
      fi
      [[ $path == *:* ]] || break
      path=${path#*:}
    done
  done < <(grep -E '\((RUNPATH|RPATH)\)' <<<"$dynamic")
done < <(find "$folder" -type f -print0)
if [ "$count" = 0 ]; then
  echo "no program or library in $folder"
  status=1
fi
[ "$status" = 0 ] && echo "$count programs and libraries in $folder search \$ORIGIN alone"
exit "$status"
