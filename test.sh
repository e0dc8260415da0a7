#!/usr/bin/env bash
# Builds Ordalis and runs every test on a Debian 12 machine: installs the Debian packages that are
# missing, builds the full tree (native and winelib) and a sanitized native tree with ccache, runs
# both test suites with ctest, and exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
source "$root/cmake/env.sh"
ordalis_install_packages

jobs=$(nproc)
status=0

# Both trees carry line tables only (-g1: enough for the crash report's and the sanitizers' file
# and line names); the headers are checked alone once, in the full tree.
ordalis_configure "$root/build" -DORDALIS_WINELIB=ON -DORDALIS_BENCH=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1"
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure --timeout 600 || status=1

ordalis_configure "$root/build-asan" -DORDALIS_WINELIB=OFF -DORDALIS_BENCH=OFF -DORDALIS_SANITIZE=ON \
  -DORDALIS_CHECK_HEADERS=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure --timeout 900 || status=1

ccache --show-stats 2>/dev/null | grep -iE 'hits|misses' | head -4 || true
if [ "$status" -ne 0 ]; then
  echo "Some tests FAILED (see above)."
fi
exit "$status"
