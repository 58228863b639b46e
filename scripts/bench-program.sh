#!/usr/bin/env bash
# Figures of the whole program, printed as one small table:
#   - start-up time to the main window's first paint, with small files and
#     with a 100,000-row calls.log and a 10,000-entry phonebook.log
#     (program_harness startup: the program's own windows built as main()
#     builds them, timed from the process's start and from main());
#   - resident memory (VmRSS) of the real BrisaRinglore once its start-up
#     is over, with the small and the large files;
#   - CPU time of the real program while it sits idle, offscreen and
#     without a unit, for IDLE_SECONDS (60), from /proc/PID/stat;
#   - the call latency from the unit's last byte to the live grid and the
#     calls.log save (program_harness latency), with both sets of files.
#
#   scripts/bench-program.sh [BUILD_DIR]     (default build-e2e, release)
#
# Settings through the environment: IDLE_SECONDS (60), STARTS (5 start-ups
# per set of files; the median is shown), CALLS (300 calls for the latency
# with small files), LARGE_CALLS (100 with the large files).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-e2e}
idle_seconds=${IDLE_SECONDS:-60}
starts=${STARTS:-5}
calls=${CALLS:-300}
large_calls=${LARGE_CALLS:-100}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBR_BUILD_APP=ON >/dev/null
fi
cmake --build "$build" --target BrisaRinglore register_tavi program_harness >/dev/null

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
source scripts/lib/scratch.sh

# ---- the files --------------------------------------------------------------

font='"clBlack,0,0,0,clBlack"'
small_book() {
  printf 'GenerelSettings,0\r\nFontColSettings'
  for _ in $(seq 10); do printf ',%s' "$font"; done
  printf '\r\nFontRowSettings,%s,%s\r\nUserSettings\r\n' "$font" "$font"
  printf '623,375,200,200,200,200,200,200,200,200,200,200,93,122\r\n'
  printf 'NAME,NUMBER,COMPANY,"ADDRESS 1","ADDRESS 2",TOWN,COUNTY,POSTCODE,NOTE1,NOTE2\r\n'
  printf '"Ann Example",01632960333,"Acme Ltd",,,,,,,\r\n'
}
# Entries in a shuffled order of names, so that the load's sort has work.
large_book() {
  awk -v font="$font" 'BEGIN {
    n = 10000
    printf "GenerelSettings,0\r\nFontColSettings"
    for (i = 0; i < 10; i++) printf ",%s", font
    printf "\r\nFontRowSettings"
    for (i = 0; i <= n; i++) printf ",%s", font
    printf "\r\nUserSettings\r\n623,375,200,200,200,200,200,200,200,200,200,200,93,122\r\n"
    printf "NAME,NUMBER,COMPANY,\"ADDRESS 1\",\"ADDRESS 2\",TOWN,COUNTY,POSTCODE,NOTE1,NOTE2\r\n"
    for (i = 0; i < n; i++) {
      k = (i * 7919) % n
      printf "\"Caller %05d\",0161496%04d,\"Company %05d Ltd\",\"%d High Street\",,Leeds,\"West Yorkshire\",\"LS1 %dAB\",,\r\n", k, k, k, k % 300, k % 10
    }
    printf "\"Ann Example\",01632960333,\"Acme Ltd\",,,,,,,\r\n"
  }'
}
large_calls() {
  awk 'BEGIN {
    printf "DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n"
    for (i = 0; i < 100000; i++) {
      if (i % 3 == 0) printf "%d Dec 2026\t%02d:%02d:%02d\tOUT\t0161496%04d\tCaller %05d\tCompany %05d Ltd\t\t00:%02d:%02d\t\t\r\n", 1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 10000, i % 10000, i % 10000, i % 60, (i * 3) % 60
      else printf "%d Dec 2026\t%02d:%02d:%02d\tIN\t0161496%04d\tCaller %05d\tCompany %05d Ltd\t\t00:%02d:%02d\t\t\r\n", 1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 10000, i % 10000, i % 10000, i % 60, (i * 3) % 60
    }
  }'
}

mkdir -p "$work/files/small" "$work/files/large"
small_book >"$work/files/small/phonebook.log"
printf 'DATE\tTIME\tCALL\tNUMBER\tNAME\tCOMPANY\tDIRECTORY NAME\tCALL DURATION\t\t\r\n15 Dec 2026\t06:01:10\tIN\t01632960333\tAnn Example\tAcme Ltd\t\t00:01:05\t\t\r\n' \
  >"$work/files/small/calls.log"
large_book >"$work/files/large/phonebook.log"
large_calls >"$work/files/large/calls.log"

# A program folder: the program's files, the chosen calls.log and
# phonebook.log, and a port with no device behind it (no unit).
make_folder() {  # folder files-set
  mkdir -p "$1"
  for f in BrisaRinglore libtavi.so automation.reg offhook.bmp onhook.bmp; do cp "$build/bin/$f" "$1/"; done
  cp "$work/files/$2/calls.log" "$work/files/$2/phonebook.log" "$1/"
  printf '[Comport]\r\nPort=99\r\n' >"$1/callerid.ini"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # utime + stime; the name has no spaces
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- start-up to the first paint (harness) ------------------------------------

declare -A startup_main startup_process
for set in small large; do
  make_folder "$work/start-$set" "$set"
  : >"$work/start-$set.txt"
  for _ in $(seq "$starts"); do
    "$build/bench/program_harness" startup "$work/start-$set" >>"$work/start-$set.txt" 2>/dev/null
  done
  startup_main[$set]=$(sed -n 's/^painted_ms_since_main //p' "$work/start-$set.txt" | median)
  startup_process[$set]=$(sed -n 's/^painted_ms_since_process_start //p' "$work/start-$set.txt" | median)
done

# ---- the real program: memory after start, CPU while idle ---------------------

declare -A program_pid rss_start rss_end cpu_percent cpu_start_ms
for set in small large; do
  make_folder "$work/run-$set" "$set"
  "$work/run-$set/BrisaRinglore" 2>"$work/run-$set.stderr" &
  program_pid[$set]=$!
  pids+=("$!")
done
# Start-up is over once a second passes with at most one clock tick of CPU
# (the status bar's clock repaints every second).
for set in small large; do
  pid=${program_pid[$set]}
  previous=-100
  for _ in $(seq 120); do
    sleep 1
    now=$(cpu_ticks "$pid")
    [ $((now - previous)) -le 1 ] && break
    previous=$now
  done
  rss_start[$set]=$(rss_kib "$pid")
  # The CPU the start-up took, less the quiet second that ended it.
  cpu_start_ms[$set]=$(awk -v t="$(cpu_ticks "$pid")" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%d", 1000 * t / hz }')
done
declare -A ticks_before
for set in small large; do ticks_before[$set]=$(cpu_ticks "${program_pid[$set]}"); done
sleep "$idle_seconds"
hz=$(getconf CLK_TCK)
for set in small large; do
  pid=${program_pid[$set]}
  ticks=$(( $(cpu_ticks "$pid") - ${ticks_before[$set]} ))
  cpu_percent[$set]=$(awk -v t="$ticks" -v hz="$hz" -v s="$idle_seconds" 'BEGIN { printf "%.3f", 100 * t / hz / s }')
  rss_end[$set]=$(rss_kib "$pid")
  kill -TERM "$pid"
  if ! wait "$pid"; then echo "BrisaRinglore ($set files) did not end with 0:" >&2; cat "$work/run-$set.stderr" >&2; fi
done
pids=()

# ---- call latency (harness) ----------------------------------------------------

"$build/bench/program_harness" latency --calls "$calls" \
  --calls-log "$work/files/small/calls.log" --phonebook "$work/files/small/phonebook.log" \
  >"$work/latency-small.txt" 2>/dev/null
"$build/bench/program_harness" latency --calls "$large_calls" \
  --calls-log "$work/files/large/calls.log" --phonebook "$work/files/large/phonebook.log" \
  >"$work/latency-large.txt" 2>/dev/null

load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- the table ---------------------------------------------------------------------

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
echo "BrisaRinglore, offscreen, LC_ALL=C.UTF-8; $(nproc) cores; load average before: $load_before, after: $load_after"
echo "small files: calls.log 1 call, phonebook.log 1 entry; large: calls.log 100,000 calls ($(du -h "$work/files/large/calls.log" | cut -f1)), phonebook.log 10,000 entries ($(du -h "$work/files/large/phonebook.log" | cut -f1))"
printf '%-58s %16s %16s\n' "" "small files" "large files"
printf '%-58s %16s %16s\n' "start-up to first paint, from main() (median of $starts)" \
  "${startup_main[small]} ms" "${startup_main[large]} ms"
printf '%-58s %16s %16s\n' "start-up to first paint, from process start (10 ms steps)" \
  "${startup_process[small]} ms" "${startup_process[large]} ms"
printf '%-58s %16s %16s\n' "CPU of the start-up, user + system (10 ms ticks)" "${cpu_start_ms[small]} ms" "${cpu_start_ms[large]} ms"
printf '%-58s %16s %16s\n' "resident memory after start (VmRSS)" "$(mib "${rss_start[small]}")" "$(mib "${rss_start[large]}")"
printf '%-58s %16s %16s\n' "resident memory after ${idle_seconds} s idle" "$(mib "${rss_end[small]}")" "$(mib "${rss_end[large]}")"
printf '%-58s %16s %16s\n' "CPU while idle ${idle_seconds} s, no unit (% of one core)" "${cpu_percent[small]} %" "${cpu_percent[large]} %"
echo
echo "call latency, small files:"
cat "$work/latency-small.txt"
echo
echo "call latency, large files:"
cat "$work/latency-large.txt"
