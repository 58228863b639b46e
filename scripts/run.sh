#!/usr/bin/env bash
# Installs what is missing, builds, and starts Brisa Ringlore against the unit
# emulator playing its demo script: the emulator's terminal is linked as COM1
# into the program folder (build/bin), the program's default port, so the
# demo's calls arrive in the window, timed and kept in calls.log. A program
# folder without a phone book gets the demo's, which names most of the calls,
# and one without a block list the demo's, which refuses the last call.
#
# With a real unit instead of the emulator, link the device as COM1 into the
# program folder (ln -s /dev/ttyUSB0 build/bin/COM1) and run build/bin/BrisaRinglore.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/make-tree.sh release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
There is no display to show the program's window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Run it on a desktop, or under a virtual X server:

    xvfb-run -a bash scripts/run.sh

(scripts/screenshots.sh takes pictures of every window that way.)
MSG
  exit 1
fi

bin=$PWD/build/bin
log=$(mktemp -t unitsim.XXXXXX.log)
rm -f "$bin/COM1"
"$bin/unitsim" --link "$bin/COM1" --script tools/unitsim/demo.txt </dev/null >/dev/null 2>"$log" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null || true' EXIT

# The emulator creates the COM1 link once its pseudo-terminal is ready.
for _ in $(seq 50); do [ -L "$bin/COM1" ] && break; sleep 0.1; done
echo "unit emulator running as COM1 (its frame log: $log)"

# The first run switches the call-list page on, so the demo shows it too.
if [ ! -e "$bin/callerid.ini" ]; then
  printf '[HTTP]\r\nEnabled=1\r\n' >"$bin/callerid.ini"
fi
# A folder without a phone book gets the demo's, so that the demo's calls
# arrive named; one number is left out of it on purpose. A phone book of the
# user's own is never replaced.
if [ ! -e "$bin/phonebook.log" ]; then
  cp tools/unitsim/demo-phonebook.log "$bin/phonebook.log"
fi
# Likewise the demo's block list, which refuses the demo's last call (the
# file says why); a list of the user's own is never replaced.
if [ ! -e "$bin/blocklist.txt" ]; then
  cp tools/unitsim/demo-blocklist.txt "$bin/blocklist.txt"
fi
cat <<MSG
starting Brisa Ringlore:
  - the window "Brisa Ringlore" shows the demo's calls as they ring;
  - the call-list page is at http://127.0.0.1:8079 (built 10 s after start and
    after every call; Setup -> HTTP switches it);
  - its files are in $bin (callerid.ini, calls.log, phonebook.log,
    blocklist.txt).
MSG

"$bin/BrisaRinglore"
