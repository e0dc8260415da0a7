#!/usr/bin/env bash
# Runs a winelib program in a real X server (Xvfb) and saves a screenshot of the screen:
#   cmake/wine-screenshot.sh build/UI/Ordalis.exe[.so] out.png [seconds] [program arguments...]
# It uses its own Wine prefix with the normal (x11) graphics driver.
set -euo pipefail
program="$1"; out="$2"; wait="${3:-5}"; shift $(( $# >= 3 ? 3 : 2 ))
# winegcc's Name.exe is a launcher script; wine itself runs the Name.exe.so beside it.
[ -f "$program.so" ] && program="$program.so"
export WINEPREFIX="${WINEPREFIX_X11:-$(dirname "$(readlink -f "$program")")/wineprefix-x11}" WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || { mkdir -p "$WINEPREFIX"; wineboot -i >/dev/null 2>&1 || true; }
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wine "$0" "${@:3}" & pid=$!
  sleep "$2"
  import -window root "$1"
  kill $pid 2>/dev/null || true
  wineserver -k 2>/dev/null || true' "$program" "$out" "$wait" "$@"
echo "screenshot: $out"
