#!/usr/bin/env bash
# readme_pictures.sh — the README's pictures of the demo, taken again and compared with docs/, or
# retaken into docs/. A picture that no longer matches what the program shows fails the check.
# Usage: readme_pictures.sh check|retake GAME_VIEW_BENCH DOCS_DIR WORK_DIR
# Runs under xvfb-run by itself when there is no display. The one command to retake them all:
#   cmake --build build --target retake_pictures
set -euo pipefail

mode=$1 bench=$2 docs=$3 work=$4
pictures=(start afternoon sunset night sunrise)
# A pixel differs when one of its channels is off by more than this many levels; a picture is
# stale when more than this share of its pixels differ (the window's text and the scene are
# drawn the same way on every run, so a true match differs in next to none).
level=8
share=0.005

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
case "$mode" in check | retake) ;; *)
  echo "usage: readme_pictures.sh check|retake GAME_VIEW_BENCH DOCS_DIR WORK_DIR" >&2
  exit 2
  ;;
esac
if [ "$mode" = check ] && ldd "$bench" | grep -q libasan; then
  echo "the pictures are compared in the Release build only"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
"$bench" --pictures "$work" >"$work/views.txt"
stale=0
for name in "${pictures[@]}"; do
  [ -s "$work/$name.ppm" ] || { echo "no $name picture was taken" >&2; exit 1; }
  if [ "$mode" = retake ]; then
    convert "$work/$name.ppm" -strip "$docs/$name.png"
    echo "retook $docs/$name.png"
    continue
  fi
  if [ ! -s "$docs/$name.png" ]; then
    echo "$docs/$name.png is missing" >&2
    stale=1
    continue
  fi
  # The share of pixels whose largest channel difference is over the level.
  off=$(convert "$work/$name.ppm" "$docs/$name.png" -compose difference -composite \
    -separate -evaluate-sequence max -threshold "$(awk -v l=$level 'BEGIN { print (l + 0.5) / 255 * 100 }')%" \
    -format "%[fx:mean]" info:)
  if awk -v o="$off" -v s=$share 'BEGIN { exit !(o > s) }'; then
    printf '%s/%s.png is stale: %.1f%% of its pixels differ by more than %d levels\n' \
      "$docs" "$name" "$(awk -v o="$off" 'BEGIN { print o * 100 }')" $level >&2
    stale=1
  else
    printf '%s matches (%.3f%% of pixels off)\n' "$name" "$(awk -v o="$off" 'BEGIN { print o * 100 }')"
  fi
done
if [ "$stale" -ne 0 ]; then
  echo "retake the pictures with: cmake --build build --target retake_pictures" >&2
  exit 1
fi
