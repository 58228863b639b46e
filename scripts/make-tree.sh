#!/usr/bin/env bash
# Configures and builds one build tree, as its preset in CMakePresets.json
# describes it.
#   scripts/make-tree.sh            release build in build/
#   scripts/make-tree.sh asan       clang, AddressSanitizer + UBSan, in build-asan/
#   scripts/make-tree.sh tsan       clang, ThreadSanitizer, without the windows, in build-tsan/
#   scripts/make-tree.sh fuzz       clang, libFuzzer targets, in build-fuzz/
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
case "$kind" in
  release | asan | tsan | fuzz) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

cmake --preset "$kind" >/dev/null
cmake --build --preset "$kind" -j "$(nproc)"
