#!/usr/bin/env bash
# Builds Ordalis and starts its main job. The main program does not exist yet: this builds the
# libraries and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
source "$root/cmake/env.sh"
ordalis_install_packages
ordalis_configure "$root/build" -DORDALIS_WINELIB=ON -DORDALIS_BENCH=ON
cmake --build "$root/build" -j "$(nproc)"
echo "Ordalis: the libraries are built in build/; the main program (the application shell) is not built yet."
