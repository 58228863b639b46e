#!/usr/bin/env bash
# A month of a busy line against the real program: the unit emulator plays
# about 6,000 calls of every kind the day-of-calls script knows, time
# compressed, while the page is fetched now and then. Prints resident memory,
# open descriptors and threads of the program at the start, every 1,000
# calls and at the end, with the time from a ring sent to the emulator to its
# row saved in calls.log and the time to fetch the page at each mark.
# Outside the test command: it runs for a quarter of an hour or so.
#   scripts/month-of-calls.sh [CALLS] [SPEED]      (6000, 10)
set -euo pipefail
cd "$(dirname "$0")/.."

calls=${1:-6000}
speed=${2:-10}
block=${BLOCK:-1000}

bash scripts/install-deps.sh >/dev/null
cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" --target BrisaRinglore register_tavi unitsim dayofcalls_script >/dev/null

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
source scripts/lib/scratch.sh

for f in BrisaRinglore libtavi.so automation.reg offhook.bmp onhook.bmp; do cp "build/bin/$f" "$work/"; done
printf '[Comport]\r\nPort=1\r\n[HTTP]\r\nEnabled=1\r\n' >"$work/callerid.ini"

# The month, cut into blocks of 1,000 calls played one after the other.
build/bin/dayofcalls_script --calls "$calls" --seed 1231 --speed "$speed" >"$work/month.txt"

fifo="$work/unit.in"
mkfifo "$fifo"
build/bin/unitsim --link "$work/COM1" <"$fifo" >/dev/null 2>"$work/unitsim.txt" &
pids+=($!)
exec 3>"$fifo"
for _ in $(seq 100); do [ -L "$work/COM1" ] && break; sleep 0.05; done
"$work/BrisaRinglore" 2>"$work/stderr.txt" &
program=$!
pids+=("$program")
for _ in $(seq 200); do grep -q "ack to clock reply" "$work/unitsim.txt" 2>/dev/null && break; sleep 0.1; done

rows() { [ -f "$work/calls.log" ] && tr -cd '\n' <"$work/calls.log" | wc -c || echo 0; }
now_ms() { date +%s%3N; }

# One marked call: the time from its ring to its row in calls.log.
mark=0
ring_latency() {
  mark=$((mark + 1))
  local number="0163299$(printf '%04d' "$mark")"
  local start end
  start=$(now_ms)
  echo "ring $number" >&3
  until grep -q "	IN	$number	" "$work/calls.log" 2>/dev/null; do sleep 0.002; done
  end=$(now_ms)
  echo "offhook" >&3; sleep 0.05; echo "onhook" >&3
  echo $((end - start))
}
page_ms() {
  curl -s -o /dev/null -w '%{time_total}' http://127.0.0.1:8079/ | awk '{printf "%.1f", $1 * 1000}'
}
figures() {
  local label=$1 rss fds threads
  rss=$(awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$program/status")
  threads=$(awk '/Threads/ {print $2}' "/proc/$program/status")
  fds=$(ls "/proc/$program/fd" | wc -l)
  printf '%-10s %9s %6s %8s %10s %9s %9s\n' "$label" "$rss" "$fds" "$threads" "$(rows)" "$(ring_latency)" "$(page_ms)"
}

sleep 2
printf '%-10s %9s %6s %8s %10s %9s %9s\n' "calls" "RSS MiB" "fds" "threads" "log rows" "ring ms" "page ms"
figures start
played=0
while [ "$played" -lt "$calls" ]; do
  from=$((played + 1))
  to=$((played + block))
  # The lines of calls from..to of the script (each call starts with "# call N").
  awk -v from="$from" -v to="$to" '
    /^# call / { n = $3 }
    n >= from && n <= to { print }' "$work/month.txt" >&3
  played=$((to < calls ? to : calls))
  # The block is over once the line has been quiet for three seconds.
  while :; do
    before=$(grep -c -E "unit>pc|pc>unit" "$work/unitsim.txt" || true)
    sleep 3
    after=$(grep -c -E "unit>pc|pc>unit" "$work/unitsim.txt" || true)
    [ "$after" = "$before" ] && break
  done
  figures "$played"
  # The page now and then.
  curl -s -o /dev/null http://127.0.0.1:8079/ || true
done
kill -TERM "$program"
wait "$program" || true
echo "calls.log: $(rows) rows; program exit after SIGTERM above"
