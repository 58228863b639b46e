#!/usr/bin/env bash
# Runs every fuzz target in build-fuzz/fuzz for the given number of seconds,
# starting from its kept corpus fuzz/corpus/<target> and its seed folder
# fuzz/<area>/seeds/<target>; what it finds stays in a temporary folder
# (scripts/fuzz-long.sh adds to the kept corpora).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-settings.sh
seconds=${1:-20}
build=${2:-build-fuzz}
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if ((${#targets[@]} == 0)); then
  echo "no fuzz targets built"
  exit 0
fi
for t in "${targets[@]}"; do
  name=$(basename "$t")
  work=$(mktemp -d)
  mapfile -t seeds < <(start_folders_for "$name")
  echo "-- $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -max_len="$(max_len_for "$name")" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/" "$work" "${seeds[@]}" 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "$name failed (exit $status); artifacts in $work" >&2
    exit 1
  fi
  rm -rf "$work"
done
