#!/bin/sh
# CMake compiler/linker launcher for winelib targets: drop the configured compiler (first
# argument) and hand the rest to wineg++; compiles go through ccache when it is there.
shift
if [ "$1" != "-o" ] && command -v ccache >/dev/null 2>&1 && echo " $* " | grep -q ' -c '; then
  exec ccache wineg++ "$@"
fi
exec wineg++ "$@"
