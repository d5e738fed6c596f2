#!/usr/bin/env bash
# Fails when a file of the program half includes a header of a folder on its own level or
# above (the folder order is the table between the "layers" markers of README.md), or a
# host header: the program speaks only the platform's API.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

declare -A level
while IFS='|' read -r _ lvl folders _; do
    lvl=${lvl//[[:space:]]/}
    [[ $lvl =~ ^[0-9]+$ ]] || continue
    for f in $(tr -d '`,/' <<<"$folders"); do
        level[$f]=$lvl
    done
done < <(sed -n '/<!-- layers -->/,/<!-- \/layers -->/p' README.md)
[ ${#level[@]} -gt 0 ] || { echo "check-layers: no layer table in README.md"; exit 2; }

bad=0
for folder in "${!level[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r -d '' file; do
        while IFS=: read -r line inc; do
            target=${inc%%/*}
            if [[ $inc != */* ]]; then
                continue # a standard or platform header named without a folder
            elif [[ $target == host || $inc == SDL* ]]; then
                echo "$file:$line: includes the host header $inc"
                bad=1
            elif [[ -n ${level[$target]:-} && $target != "$folder" &&
                    ${level[$target]} -ge ${level[$folder]} ]]; then
                echo "$file:$line: $folder/ (level ${level[$folder]}) includes $inc (level ${level[$target]})"
                bad=1
            fi
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" |
                 sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1:\2/')
    done < <(find "$folder" \( -name '*.h' -o -name '*.cpp' \) -print0)
done
[ $bad -eq 0 ] && echo "check-layers: every program include points down"
exit $bad
