#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/make-tree.sh            release build in build/
#   scripts/make-tree.sh asan       clang, AddressSanitizer + UBSan, in build-asan/
#   scripts/make-tree.sh tsan       clang, ThreadSanitizer, in build-tsan/
#   scripts/make-tree.sh fuzz       clang, libFuzzer targets, in build-fuzz/
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
case "$kind" in
  release)
    dir=build
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)
    dir=build-asan
    args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
          -DCMAKE_CXX_FLAGS=-O1 -DBR_SANITIZE=ON -DBR_BUILD_BENCHMARKS=OFF) ;;
  tsan)
    # Every target carries the instrumentation, libtavi.so and the tools the
    # tests start included. Benchmarks are left out, and so are the windows
    # and the program: Qt is not instrumented, so ThreadSanitizer cannot see
    # its synchronisation, and the windows run on one thread anyway.
    dir=build-tsan
    args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
          "-DCMAKE_C_FLAGS=-O1 -fsanitize=thread -fno-omit-frame-pointer"
          "-DCMAKE_CXX_FLAGS=-O1 -fsanitize=thread -fno-omit-frame-pointer"
          -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
          -DBR_BUILD_BENCHMARKS=OFF -DBR_BUILD_APP=OFF) ;;
  fuzz)
    dir=build-fuzz
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
          -DBR_BUILD_FUZZERS=ON -DBR_BUILD_TESTS=OFF -DBR_BUILD_BENCHMARKS=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
