#!/usr/bin/env bash
# Long fuzz runs: every target for SECONDS (180 by default), starting from its
# kept corpus fuzz/corpus/<target> and its seeds, with inputs as large as
# scripts/fuzz-settings.sh allows. What a run finds is merged into the kept
# corpus (libFuzzer -merge=1: only inputs that add coverage stay), so the
# corpus in the repository grows with each long run and stays small.
# Prints executions per target at the end; stops at the first crash, leaving
# the input in the folder it names.
#
#   scripts/fuzz-long.sh [SECONDS] [BUILD_DIR]     (BUILD_DIR: build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz-settings.sh
seconds=${1:-180}
build=${2:-build-fuzz}

if [ "$build" = build-fuzz ]; then
  bash scripts/make-tree.sh fuzz
fi
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
((${#targets[@]})) || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }

summary=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "$corpus"
  work=$(mktemp -d -t "$name.XXXXXX")
  mkdir "$work/found" "$work/merged"
  max_len=$(max_len_for "$name")
  mapfile -t start < <(start_folders_for "$name")
  echo "-- $name for ${seconds}s, inputs up to $max_len bytes"
  if ! "$t" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$work/" "$work/found" "${start[@]}" >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    echo "$name failed; its input and log are in $work" >&2
    exit 1
  fi
  execs=$(awk '/stat::number_of_executed_units:/ { print $2 }' "$work/log")
  "$t" -merge=1 -max_len="$max_len" -rss_limit_mb=2048 "$work/merged" "$corpus" "$work/found" >"$work/merge.log" 2>&1
  rm -f "$corpus"/*
  # Names are the inputs' SHA-1 sums, so a later merge keeps them stable.
  find "$work/merged" -type f -exec mv {} "$corpus"/ \;
  files=$(find "$corpus" -type f | wc -l)
  size=$(du -sh --apparent-size "$corpus" | cut -f1)
  summary+=("$(printf '%-22s %6ss %14s %12s/s %8s %8s' "$name" "$seconds" "$execs" \
    "$((execs / seconds))" "$files" "$size")")
  rm -rf "$work"
done

printf '%-22s %7s %14s %14s %8s %8s\n' target time executions rate inputs size
printf '%s\n' "${summary[@]}"
