#!/usr/bin/env bash
# Installs what is missing, then configures and builds: the game and its resource folder,
# or with --tests everything. Run by ./play and ./test.
# Usage: setup.sh [--tests | --bench]  (--bench installs what the benchmarks need and
# leaves the building to scripts/bench.sh)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(build-essential cmake pkg-config
  libsdl1.2-dev libchipmunk-dev libftgl-dev libfreetype-dev libtinyxml-dev liblodepng-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri fonts-open-sans x11-utils)
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev libbenchmark-dev libx11-dev xvfb xauth xdotool
    clang libclang-rt-14-dev)
elif [ "${1:-}" = "--bench" ]; then
  packages+=(libgtest-dev libbenchmark-dev libx11-dev xvfb xauth xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--bench" ] && exit 0

jobs=$(nproc 2>/dev/null || echo 2)
build="$root/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if [ "${1:-}" = "--tests" ]; then
  # The tests build with warnings as errors, so that a new warning fails them.
  cmake -B "$build" -DVELL_WERROR=ON >/dev/null
  cmake --build "$build" -j "$jobs"
else
  # The game's target builds the resource folder before it; the tests and benchmarks
  # are ./test's.
  cmake --build "$build" -j "$jobs" --target vell
fi
