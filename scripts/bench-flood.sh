#!/usr/bin/env bash
# The program under a flood of status frames: a 20,000-row calls.log, and the
# emulator sending the on-hook frame FRAMES times back to back at the speed
# of a pseudo-terminal. Two runs, each printing one figure:
#   - the flood, then a call: the time from the flood's end to the call's row
#     in calls.log;
#   - the flood, then a call, and SIGTERM once the unit has handed the call
#     over: the time the program takes to end.
# The flood's end is when the emulator has written its last byte and moves on
# to the next command.
#
#   scripts/bench-flood.sh [BUILD_DIR]     (default build, the release tree)
#
# Settings through the environment: FRAMES (20000), ROWS (20000), LIMIT (600,
# seconds any one wait may take before the figure reads "> LIMIT s").
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
frames=${FRAMES:-20000}
rows=${ROWS:-20000}
limit=${LIMIT:-600}

cmake --build "$build" --target BrisaRinglore register_tavi unitsim >/dev/null
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
source scripts/lib/scratch.sh

settings='[Comport]\r\nPort=1\r\n[HTTP]\r\nEnabled=0\r\n[HttpRefresh]\r\nEnabled=1\r\nTime=5\r\n[General]\r\nAllowCloseX=0\r\nPopup=0\r\nSwitchPar=0\r\nPrefix=0\r\nPrefixNumber=18866\r\nPrefixBracket=0\r\nMuteSound=0\r\n'
flood="raw$(printf ' 05 06 c0 00 00 00 04 ff 32%.0s' $(seq "$frames"))"

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.2f}')" "$1" "$2"; }
# Polls until the command succeeds; false when LIMIT seconds pass first.
await() {
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# A program folder with the large calls.log, the emulator as its COM1 and the
# program connected to it; sets folder, unit_in (the emulator's commands) and
# program (its pid).
start() {
  folder="$work/$1"
  mkdir -p "$folder"
  for f in BrisaRinglore libtavi.so automation.reg offhook.bmp onhook.bmp; do cp "$build/bin/$f" "$folder/"; done
  printf "$settings" >"$folder/callerid.ini"
  awk -v n="$rows" 'BEGIN {
    printf "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n"
    for (i = 0; i < n; i++)
      printf "%d Dec 2026\t%02d:%02d:%02d\tIN\t0161496%04d\tCaller %05d\tCompany %05d\t\t00:01:%02d\t\t\r\n", 1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 10000, i, i, i % 60
  }' >"$folder/calls.log"
  mkfifo "$folder/unit.in"
  "$build/bin/unitsim" --link "$folder/COM1" <"$folder/unit.in" >"$folder/unit.out" 2>"$folder/unit.log" &
  pids+=($!)
  exec {unit_in}>"$folder/unit.in"
  await test -s "$folder/unit.out"
  "$folder/BrisaRinglore" 2>"$folder/program.log" &
  program=$!
  pids+=("$program")
  await grep -q "ack to clock reply" "$folder/unit.log"
}

# Sends the flood; returns once the emulator has written all of it. The
# counts command after it is only a mark in the emulator's log.
flood() {
  printf '%s\ncounts 0 0 0\n' "$flood" >&"$unit_in"
  await grep -q "clock replies now report" "$folder/unit.log"
}

# Sends SIGTERM and waits for the end; sets took (the time, or "> LIMIT s")
# and code (the exit code).
running() { [ -e "/proc/$program" ] && [ "$(awk '{print $3}' "/proc/$program/stat" 2>/dev/null)" != Z ]; }
terminate() {
  local sent
  sent=$(now)
  kill -TERM "$program"
  if await eval '! running'; then
    took="$(elapsed "$sent" "$(now)") s"
    code=0
    wait "$program" || code=$?
  else
    took="> $limit s"
    code=none
  fi
}

echo "flood of $frames on-hook frames, calls.log of $rows rows:"

start call
flood
ended=$(now)
echo "ring 01632960333" >&"$unit_in"
if await grep -q $'\tIN\t01632960333\t' "$folder/calls.log"; then
  echo "flood's end -> call in calls.log: $(elapsed "$ended" "$(now)") s"
else
  echo "flood's end -> call in calls.log: > $limit s"
fi
terminate
if grep -q "NOT found" "$folder/program.log"; then echo "the unit was declared NOT found"; fi

# SIGTERM as soon as the unit has handed over the call after the flood: the
# program may still be working through what the flood left it.
start sigterm
flood
echo "ring 01632960333" >&"$unit_in"
await grep -q "ack to end of caller id" "$folder/unit.log"
terminate
echo "SIGTERM after the flood and a call -> exit: $took (exit code $code)"
