#!/usr/bin/env bash
# The one entry point for building: installs what is missing (Debian
# packages), then
#   scripts/dev.sh run    builds the program and runs it in build/
#   scripts/dev.sh test   builds and runs every test
#   scripts/dev.sh bench  builds and runs the benchmarks in build-bench/
#   scripts/dev.sh windows  cross-builds the Windows program in build-win/
#                         and runs its tests under wine (test does this too)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

install() {
  local missing=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() {  # build <dir> [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The Windows program, cross-built with mingw-w64 into build-win/ and
# checked there under wine (a prefix of its own, no display needed).
windows() {
  install cmake make python3 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
  build build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
  (cd build-win && ctest --output-on-failure -j "$jobs")
}

case "${1:-}" in
run)
  install cmake g++ make zlib1g-dev libdeflate-dev
  build build -DBUILD_TESTING=OFF
  cd build && exec ./velmora
  ;;
test)
  install cmake g++ make zlib1g-dev libdeflate-dev libgtest-dev python3 valgrind clang-14 libclang-rt-14-dev
  build build
  (cd build && ctest --output-on-failure -j "$jobs")
  # The suite again under the sanitizers, then the fuzz targets.
  bash scripts/sanitize.sh
  windows
  ;;
bench)
  install cmake g++ make zlib1g-dev libdeflate-dev libgtest-dev libbenchmark-dev python3 unzip time
  cmake -S . -B build-bench -DVELMORA_BENCH=ON >/dev/null
  cmake --build build-bench -j "$jobs" --target bench
  ;;
windows)
  windows
  ;;
*)
  echo "usage: scripts/dev.sh run|test|bench|windows" >&2
  exit 2
  ;;
esac
