#!/usr/bin/env bash
# Builds Ordalis and starts it. With a display it runs there until the user closes it; without
# one it starts under Xvfb, saves a screenshot of the main frame as docs/ordalis.png, closes the
# program through its frame and exits with the program's exit code.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
source "$root/cmake/env.sh"
ordalis_install_packages
ordalis_configure "$root/build" -DORDALIS_WINELIB=ON -DORDALIS_BENCH=ON
cmake --build "$root/build" -j "$(nproc)" --target Ordalis OrdalisCtl
app="$root/build/UI/App"
export WINEDEBUG=-all

if [ -n "${DISPLAY:-}" ]; then
  export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix-x11}"
  [ -d "$WINEPREFIX" ] || { mkdir -p "$WINEPREFIX"; wineboot -i >/dev/null 2>&1 || true; }
  exec wine "$app/Ordalis.exe.so" "$@"
fi

export WINEPREFIX="$root/build/wineprefix-x11"
[ -d "$WINEPREFIX" ] || { mkdir -p "$WINEPREFIX"; wineboot -i >/dev/null 2>&1 || true; }
# The screenshot shows a first start: settings and documents in a fresh folder of the build.
export XDG_DATA_HOME="$root/build/screenshot-home/data" XDG_DOCUMENTS_DIR="$root/build/screenshot-home/documents"
rm -rf "$root/build/screenshot-home"
mkdir -p "$root/docs"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  app="$1"; shot="$2"; shift 2
  wine "$app/Ordalis.exe.so" "$@" & pid=$!
  if ! wine "$app/OrdalisCtl.exe.so" wait 120; then
    echo "Ordalis did not show its main frame" >&2; kill $pid 2>/dev/null; exit 1
  fi
  sleep 3  # the views paint their first frames
  import -window root "$shot"
  wine "$app/OrdalisCtl.exe.so" close
  wait $pid; code=$?
  wineserver -w 2>/dev/null || true
  exit $code' bash "$app" "$root/docs/ordalis.png" "$@"
echo "Ordalis ran under Xvfb; screenshot: docs/ordalis.png"
