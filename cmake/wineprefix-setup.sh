#!/bin/sh
# Makes the Wine prefix that winelib tests run in: initialised once, null graphics driver, and
# the classic look (no visual style), so that painting tests see the system colours.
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
if [ ! -f "$prefix/.ordalis-classic-look" ]; then
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive /d 0 /f >/dev/null 2>&1
  wineserver -w || true
  touch "$prefix/.ordalis-classic-look"
fi
