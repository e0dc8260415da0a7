#!/bin/sh
# Makes the Wine prefix that winelib tests run in: initialised once, null graphics driver.
set -e
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all DISPLAY=
if [ ! -f "$prefix/.ordalis-ready" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w || true
  touch "$prefix/.ordalis-ready"
fi
