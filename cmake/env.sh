# Shared by test.sh and run.sh: the Debian packages the build needs, and the configure step.

ORDALIS_PACKAGES=(
  build-essential cmake ninja-build ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  wine wine64 libwine-dev xvfb imagemagick
  libegl-dev libegl-mesa0 libgl-dev libgl1-mesa-dri libglu1-mesa-dev
  libpng-dev libjpeg-dev libeigen3-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev
  libfreetype-dev libfontconfig-dev fonts-liberation
  libiberty-dev mold libopenmesh-dev libosd-dev
  python3-ezdxf
)

# apt-get only when something is missing; as root, or through sudo.
ordalis_install_packages() {
  local missing=() p
  for p in "${ORDALIS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Fresh clones share the ccache: paths are made relative to the source root.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# Precompiled headers are cached too (the compiler checks their macros and times itself).
export CCACHE_SLOPPINESS=pch_defines,time_macros
# Mesa renders in software on machines without a GPU.
export LIBGL_ALWAYS_SOFTWARE=1

ordalis_configure() {
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}
