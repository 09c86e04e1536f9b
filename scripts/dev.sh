#!/usr/bin/env bash
# The one entry point for building: installs what is missing (Debian
# packages), then
#   scripts/dev.sh run [ARG]...  builds the program and runs it in build/
#                         with the arguments given; what the build says goes
#                         to standard error, so the program's output stands alone
#   scripts/dev.sh test   builds and runs every test
#   scripts/dev.sh bench  builds and runs the benchmarks in build-bench/
#   scripts/dev.sh windows  cross-builds the Windows program in build-win/
#                         and runs its tests under wine (test does this too)
#   scripts/dev.sh package  makes the Debian package and the Windows ZIP
#                         (build-package/packages/, build-win-package/packages/)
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
  echo "Installing: ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The locales the terminal tests run under (tests/pty/): Japanese in
# UTF-8, EUC-JP and Shift_JIS, compiled where the system lacks them.
locales() {
  install locales
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  local have
  have=$(locale -a)
  for spec in UTF-8:utf8 EUC-JP:eucjp SHIFT_JIS:sjis; do
    local charmap=${spec%%:*} name=${spec##*:}
    grep -qx "ja_JP.$name" <<<"$have" ||
      $sudo localedef -i ja_JP -f "$charmap" --no-warnings=ascii "ja_JP.$name"
  done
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
  install cmake make g++ "${libraries[@]}" g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libgtest-dev wine wine64
  locales
  build build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
  (cd build-win && ctest --output-on-failure --no-tests=error -j "$jobs")
}

# The C++ files as the project's .clang-format lays them out, by the
# clang-format the tests install (another version lays out otherwise).
format_check() {
  local unformatted
  command -v clang-format-14 >/dev/null || { echo "no clang-format-14 to check the layout with" >&2; return 1; }
  unformatted=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run 2>&1 | { grep -o '^[^:]*:[0-9]*' || true; } | sort -u)
  if [ -n "$unformatted" ]; then
    echo "Not formatted by .clang-format (clang-format-14 -i FILE):" >&2
    echo "$unformatted" >&2
    return 1
  fi
}

# What every build needs: Python and the Unicode data for the generated
# tables, and the libraries of the Linux program: zlib, libdeflate, the
# header of libcurl (opened when an update runs), and the
# line editor libedit with the terminfo and libbsd it needs.
libraries=(python3 unicode-data zlib1g-dev libdeflate-dev libcurl4-openssl-dev libedit-dev libncurses-dev libbsd-dev)

case "${1:-}" in
run)
  shift
  install cmake g++ make "${libraries[@]}" >&2
  build build -DBUILD_TESTING=OFF >&2
  cd build && exec ./velmora "$@"
  ;;
test)
  install cmake g++ make "${libraries[@]}" libgtest-dev python3 valgrind clang-14 libclang-rt-14-dev \
    clang-format-14 groff-base man-db dpkg-dev file openssl
  locales
  format_check
  # The tests are built whatever an earlier `run` configured build/ with.
  build build -DBUILD_TESTING=ON
  (cd build && ctest --output-on-failure --no-tests=error -j "$jobs")
  # The suite again under the sanitizers, then the fuzz targets.
  bash scripts/sanitize.sh
  windows
  ;;
bench)
  install cmake g++ make "${libraries[@]}" libgtest-dev libbenchmark-dev python3 unzip time
  cmake -S . -B build-bench -DVELMORA_BENCH=ON >/dev/null
  cmake --build build-bench -j "$jobs" --target bench
  ;;
windows)
  windows
  ;;
package)
  install cmake g++ make "${libraries[@]}" python3 dpkg-dev file g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  build build-package -DBUILD_TESTING=OFF
  build build-win-package -DBUILD_TESTING=OFF -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
  (cd build-package && cpack)
  (cd build-win-package && cpack)
  ls -l build-package/packages/*.deb build-win-package/packages/*.zip
  ;;
*)
  echo "usage: scripts/dev.sh run [ARG]...|test|bench|windows|package" >&2
  exit 2
  ;;
esac
