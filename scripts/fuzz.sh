#!/usr/bin/env bash
# Runs every fuzz target in build-fuzz/fuzz for the given number of seconds,
# starting from its seed folder fuzz/<area>/seeds/<target> when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shopt -s nullglob
targets=(build-fuzz/fuzz/fuzz_*)
if ((${#targets[@]} == 0)); then
  echo "no fuzz targets built"
  exit 0
fi
for t in "${targets[@]}"; do
  name=$(basename "$t")
  work=$(mktemp -d)
  seeds=()
  for s in fuzz/*/seeds/"${name#fuzz_}"; do seeds+=("$s"); done
  echo "-- $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "$name failed (exit $status); artifacts in $work" >&2
    exit 1
  fi
  rm -rf "$work"
done
