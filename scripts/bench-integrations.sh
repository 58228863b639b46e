#!/usr/bin/env bash
# How much later a call's row reaches the live grid and calls.log with the
# additions on (desktop notifications to a notification service on a private
# session bus, MQTT publishing to a real mosquitto broker) than with them
# off: program_harness latency, run alternately with and without them.
#   scripts/bench-integrations.sh [BUILD_DIR] [CALLS] [ROUNDS]   (build, 200, 3)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
calls=${2:-200}
rounds=${3:-3}
cmake --build "$build" --target program_harness BrisaRinglore register_tavi >/dev/null

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
source scripts/lib/scratch.sh

# A broker on a free loopback port.
port=$((20000 + RANDOM % 20000))
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$port" >"$work/mosquitto.conf"
[ "$(id -u)" -eq 0 ] && echo 'user root' >>"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >/dev/null 2>&1 &
pids+=($!)
mosquitto_sub -h 127.0.0.1 -p "$port" -t 'bench/#' >/dev/null 2>&1 &
pids+=($!)

# A session bus of its own. It has no notification service, so each Notify
# gets an error reply at once; the program's side is the same asynchronous
# request either way.
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")

printf '[Notify]\r\nEnabled=1\r\n[MQTT]\r\nEnabled=1\r\nHost=127.0.0.1\r\nPort=%s\r\nTopicPrefix=bench\r\n' "$port" \
  >"$work/on.ini"

run() {
  local label=$1 extra=()
  [ "$label" = on ] && extra=(--integrations "$work/on.ini")
  "$build/bench/program_harness" latency --calls "$calls" "${extra[@]}" 2>/dev/null |
    awk -v l="$label" '/unit.s last byte|live grid|calls.log saved|handler/ && /[0-9]/ { print l ": " $0 }'
}
for r in $(seq "$rounds"); do
  echo "== round $r"
  run off
  run on
done
