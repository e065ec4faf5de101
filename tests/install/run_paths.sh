#!/usr/bin/env bash
# run_paths.sh — no library is ever taken from the folder a program is started from.
#   run_paths.sh PLANTED_LIBRARY FILE...
# For each program or library FILE: every run path entry (RUNPATH or RPATH) is an absolute
# folder or starts with $ORIGIN; an empty or relative entry makes the loader search the working
# directory. Each FILE that is a program is then started, with no display, from a fresh folder
# holding PLANTED_LIBRARY under the name of every library FILE needs but the C and C++ runtimes
# (whose symbol versions a stand-in lacks, so the loader would stop before any constructor): it
# must end with its own one-line "cannot open a window" and status 1, the planted copy unrun.
# With RUN_PATH_ROOT set, every entry must also lead inside that folder (the build's own output
# folder): $ORIGIN/.. from build/bin would name build/, which the build did not make.
set -uo pipefail
planted=$1
shift
export SDL_VIDEODRIVER=x11
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for file in "$@"; do
  [ -f "$file" ] || { fail "$file: no such file"; continue; }
  dynamic=$(readelf -d "$file") || { fail "$file: readelf cannot read it"; continue; }
  # "Library runpath: [a:b:c]" -> a:b:c, for RUNPATH and RPATH alike.
  while IFS= read -r paths; do
    IFS=: read -r -a entries <<<"$paths"  # every entry but a trailing empty one, added here
    [[ $paths == *: || -z $paths ]] && entries+=("")
    for entry in "${entries[@]}"; do
      case $entry in
      '$ORIGIN' | '$ORIGIN/'* | /*) ;;
      *) fail "$file: run path entry '$entry' in [$paths] searches the working directory" ;;
      esac
      if [ -n "${RUN_PATH_ROOT:-}" ]; then
        resolved=$(realpath -m "${entry/#\$ORIGIN/$(dirname "$(realpath "$file")")}")
        root=$(realpath -m "$RUN_PATH_ROOT")
        [[ $resolved == "$root" || $resolved == "$root"/* ]] ||
          fail "$file: run path entry '$entry' leads to $resolved, outside $root"
      fi
    done
  done < <(sed -n 's/.*Library r\(un\)\{0,1\}path: \[\(.*\)\]/\2/p' <<<"$dynamic")

  grep -q '(NEEDED)' <<<"$dynamic" || continue
  [ -x "$file" ] && ! grep -q '(SONAME)' <<<"$dynamic" || continue  # programs only
  folder=$(mktemp -d)
  while IFS= read -r needed; do
    case $needed in
    libc.so.* | libm.so.* | libgcc_s.so.* | libstdc++.so.*) ;;
    *) cp "$planted" "$folder/$needed" ;;
    esac
  done < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
  (cd "$folder" && timeout 60 "$file" >"$folder/out" 2>"$folder/err")
  status=$?
  if grep -q "planted library loaded" "$folder/err"; then
    fail "$file started from $folder loaded a library planted there"
  elif [ "$status" -ne 1 ] || ! grep -q "cannot open a window" "$folder/err"; then
    fail "$file started from $folder did not end as with no display (a planted library taken?):" \
      "status $status: $(head -c 300 "$folder/err")"
  fi
  rm -rf "$folder"
done

[ "$failures" -eq 0 ] && echo "run paths clean: $*"
exit $((failures > 0))
