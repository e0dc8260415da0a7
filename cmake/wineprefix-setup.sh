#!/bin/sh
# Makes the Wine prefix that winelib tests run in: initialised once, null graphics driver, and
# the classic look (no visual style), so that painting tests see the system colours.
set -e
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all DISPLAY=
# A registry write right after the prefix is made can fail on a loaded machine while the first
# boot is still settling: wait for it, and try again before giving up.
reg_add() {
  for attempt in 1 2 3; do
    wine reg add "$@" /f >/dev/null 2>&1 && wineserver -w && return 0
    wineserver -w || true
    sleep 2
  done
  return 1
}
if [ ! -f "$prefix/.ordalis-ready" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
  reg_add 'HKCU\Software\Wine\Drivers' /v Graphics /d null
  touch "$prefix/.ordalis-ready"
fi
if [ ! -f "$prefix/.ordalis-classic-look" ]; then
  reg_add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /d 0
  touch "$prefix/.ordalis-classic-look"
fi
