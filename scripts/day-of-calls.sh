#!/usr/bin/env bash
# Plays a full day of calls (300 by default, about ten minutes) against the
# program, its clock started shortly before midnight, and checks calls.log
# row by row and the page at the end. The test command plays a short day.
#   scripts/day-of-calls.sh [CALLS] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" --target day_of_calls_test BrisaRinglore register_tavi unitsim
DAY_CALLS=${1:-300} DAY_SEED=${2:-1215} build/tests/day_of_calls_test
