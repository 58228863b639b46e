#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console host of the
# caller-ID control against the unit emulator playing its demo script: a few
# incoming and outgoing calls appear as events. Type member calls such as
# `IsBusy`, `PhoneNumber 0` or `GetMissedCalls`; `quit` ends it.
#
# With a real unit instead of the emulator, link the device as COM1 into the
# program folder (ln -s /dev/ttyUSB0 build/bin/COM1) and run build/bin/tavi-watch COM1.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/make-tree.sh release

bin=$PWD/build/bin
log=$(mktemp -t unitsim.XXXXXX.log)
"$bin/unitsim" --link "$bin/COM1" --script tools/unitsim/demo.txt </dev/null >/dev/null 2>"$log" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT

# The emulator creates the COM1 link once its pseudo-terminal is ready.
for _ in $(seq 50); do [ -L "$bin/COM1" ] && break; sleep 0.1; done
echo "unit emulator running (its frame log: $log)"

"$bin/tavi-watch" COM1
