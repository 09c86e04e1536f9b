#!/usr/bin/env bash
# The sanitizer stage of `scripts/dev.sh test` (it installs what this needs):
#   1. the whole test suite again, in build-asan, with the program, the
#      fixture programs and the unit tests built with
#      -fsanitize=address,undefined: any report fails the test that ran it;
#   2. the libFuzzer targets (fuzz/, clang, build-fuzz) for FUZZ_SECONDS
#      each (default 60), side by side, from seeds made of the tests'
#      fixtures and the regression inputs in fuzz/regressions/<target>/:
#      any crash, leak, timeout or undefined behaviour fails.  Findings are
#      left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
seconds=${FUZZ_SECONDS:-60}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "== Test suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=$sanitize" >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure --no-tests=error -j "$jobs")

echo "== Fuzzing, ${seconds} s a target (build-fuzz)"
cmake -S . -B build-fuzz -DVELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  "-DCMAKE_CXX_FLAGS=${sanitize/address,undefined/fuzzer-no-link,address,undefined}" >/dev/null
cmake --build build-fuzz -j "$jobs"
rm -rf build-fuzz/seeds build-fuzz/findings
python3 fuzz/seeds.py build-fuzz/seeds
mkdir -p build-fuzz/findings
# Every target fuzz/CMakeLists.txt makes.
targets=()
for program in build-fuzz/fuzz/fuzz_*; do targets+=("${program##*/fuzz_}"); done
((${#targets[@]})) || { echo "no fuzz targets in build-fuzz/fuzz" >&2; exit 1; }
pids=()
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  regressions=fuzz/regressions/$target
  mkdir -p "$corpus" "$regressions"
  # One input may allocate at most 256 MiB: a size in a header that lies
  # is a finding only if the reader believes it.  A small quarantine keeps
  # the reader's megabyte buffers from crowding the memory limit.
  ASAN_OPTIONS=$ASAN_OPTIONS:quarantine_size_mb=16 \
  build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -max_len=8192 \
    -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$target-" \
    "$corpus" "build-fuzz/seeds/$target" "$regressions" >"build-fuzz/findings/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/findings/$target.log" | grep -o '[0-9]*$') inputs, no finding"
  else
    echo "fuzz_$target: FAILED (build-fuzz/findings/$target.log):"
    tail -n 40 "build-fuzz/findings/$target.log"
    failed=1
  fi
done
exit $failed
