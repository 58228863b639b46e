#!/usr/bin/env bash
# The project's figures in one table: builds the release tree, runs every
# benchmark and prints each timing next to its peer where one exists (the
# line's own speed, a crash-safe save's floor for the same bytes, nginx).
#
#   scripts/perf.sh [BUILD_DIR]        (default build, the release tree)
#
# Settings through the environment: MIN_TIME (seconds per Google Benchmark
# case, 0.3), IDLE_SECONDS (20), STARTS (3), CALLS (100) for
# scripts/bench-program.sh, ROUNDS (3) and BENCH_SECONDS (3) for
# scripts/bench-web.sh, FUZZ_SECONDS (60; 0 leaves the fuzz targets out) for
# each file-reader fuzz target of the fuzz tree (build-fuzz, when it is
# built), MONTH_CALLS (0: left out; 6000 for the full month) and MONTH_SPEED
# (10) for scripts/month-of-calls.sh. Their own full output is kept beside
# the table. Where a figure has a target, the last column shows it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
min_time=${MIN_TIME:-0.3}
benches=(event_latency_bench bench_link bench_serial bench_app_stores bench_call_listeners)

bash scripts/install-deps.sh >/dev/null
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target "${benches[@]}" web_serve_page >/dev/null

out=$(mktemp -d -t perf.XXXXXX)
echo "raw output: $out" >&2
for b in "${benches[@]}"; do
  echo "running $b" >&2
  "$build/bench/$b" --benchmark_min_time="$min_time" --benchmark_out="$out/$b.json" \
    --benchmark_out_format=json >"$out/$b.txt" 2>&1
done
if [ -f scripts/bench-program.sh ]; then
  echo "running scripts/bench-program.sh" >&2
  IDLE_SECONDS=${IDLE_SECONDS:-20} STARTS=${STARTS:-3} CALLS=${CALLS:-100} LARGE_CALLS=${LARGE_CALLS:-30} \
    bash scripts/bench-program.sh "$build" >"$out/program.txt" 2>&1 || echo "bench-program.sh failed" >&2
fi
echo "running scripts/bench-web.sh" >&2
ROUNDS=${ROUNDS:-3} BENCH_SECONDS=${BENCH_SECONDS:-3} bash scripts/bench-web.sh "$build" >"$out/web.txt" 2>&1 \
  || echo "bench-web.sh failed" >&2

# The idle program with a unit connected (an emulator in a process of its
# own): window shown, hidden, minimised.
echo "running program_harness idle" >&2
cmake --build "$build" --target program_harness BrisaRinglore register_tavi unitsim >/dev/null
idle_folder=$(mktemp -d -t perf-idle.XXXXXX)
for f in libtavi.so automation.reg offhook.bmp onhook.bmp; do cp "$build/bin/$f" "$idle_folder/"; done
coproc SIM { sleep 100000 | "$build/bin/unitsim" 2>/dev/null; }
read -r unit_terminal <&"${SIM[0]}"
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$build/bench/program_harness" idle "$idle_folder/" "${IDLE_SECONDS:-20}" \
  "$unit_terminal" >"$out/idle.txt" 2>/dev/null || echo "program_harness idle failed" >&2
pkill -P "$SIM_PID" 2>/dev/null || true
kill "$SIM_PID" 2>/dev/null || true
rm -rf "$idle_folder"

# The file readers under libFuzzer, one core each in turn: executions in
# FUZZ_SECONDS from an empty corpus (the seeds' folder when there is one).
fuzz_seconds=${FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ] && [ -d build-fuzz/fuzz ]; then
  for target in calls_log calls_log_round_trip phone_book phone_book_round_trip comma_text ini_file; do
    binary=build-fuzz/fuzz/fuzz_$target
    [ -x "$binary" ] || continue
    echo "running fuzz_$target for $fuzz_seconds s" >&2
    corpus=$(mktemp -d -t perf-fuzz.XXXXXX)
    [ -d "fuzz/app/seeds/$target" ] && cp -r "fuzz/app/seeds/$target/." "$corpus/"
    "$binary" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" >"$out/fuzz_$target.txt" 2>&1 \
      || echo "fuzz_$target failed" >&2
    rm -rf "$corpus"
  done
fi

month_calls=${MONTH_CALLS:-0}
if [ "$month_calls" -gt 0 ]; then
  echo "running scripts/month-of-calls.sh $month_calls" >&2
  BLOCK=$((month_calls / 6 > 0 ? month_calls / 6 : 1)) bash scripts/month-of-calls.sh "$month_calls" "${MONTH_SPEED:-10}" \
    >"$out/month.txt" 2>&1 || echo "month-of-calls.sh failed" >&2
fi

echo "running scripts/bench-integrations.sh" >&2
bash scripts/bench-integrations.sh "$build" "${CALLS:-100}" 1 >"$out/integrations.txt" 2>&1 \
  || echo "bench-integrations.sh failed" >&2

# A flood of on-hook frames with a large calls.log: how soon the next call
# is recorded, and how soon SIGTERM ends the program.
echo "running scripts/bench-flood.sh" >&2
bash scripts/bench-flood.sh "$build" >"$out/flood.txt" 2>&1 || echo "bench-flood.sh failed" >&2

# The line server's cost per call with 100 clients connected.
echo "running bench_lineserver" >&2
cmake --build "$build" --target bench_lineserver >/dev/null
"$build/bench/bench_lineserver" --benchmark_min_time="$min_time" --benchmark_out="$out/bench_lineserver.json" \
  --benchmark_out_format=json >"$out/bench_lineserver.txt" 2>&1 || echo "bench_lineserver failed" >&2

python3 - "$out" <<'PY'
import json, os, re, sys

out = sys.argv[1]
rows = []  # (figure, value, peer, ratio, target)

def bench(name):
    path = os.path.join(out, name + ".json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return {b["name"]: b for b in json.load(f).get("benchmarks", [])}

def add(figure, value, peer="", ratio="", target=""):
    rows.append((figure, value, peer, ratio, target))

# One byte at 4800 baud, 8N1: 10 bits.
byte_us = 10 / 4800 * 1e6
events = bench("event_latency_bench")
for name, b in events.items():
    if "median_us" in b:
        add("unit's last byte -> control's event, median", f"{b['median_us']:.0f} us",
            f"1 byte on the line {byte_us:.0f} us", f"{b['median_us'] / byte_us:.2f}x")
        add("unit's last byte -> control's event, p99", f"{b['p99_us']:.0f} us",
            f"1 byte on the line {byte_us:.0f} us", f"{b['p99_us'] / byte_us:.2f}x")

program = os.path.join(out, "program.txt")
if os.path.exists(program):
    text = open(program).read()
    for files in ("small", "large"):
        m = re.search(r"call latency, %s files:\n(.*?)(?:\n\n|\Z)" % files, text, re.S)
        if not m:
            continue
        for line in m.group(1).splitlines():
            f = re.match(r"(.{52}) +([\d.]+) +([\d.]+) +([\d.]+)$", line)
            if f:
                add(f"{f.group(1).strip()} ({files} files)", f"median {f.group(2)} ms, p99 {f.group(3)} ms")
    targets = {"start-up to first paint, from main()": "large <= 80 ms",
               "resident memory after start": "large <= 45 MiB"}
    for label in ("start-up to first paint, from main()", "start-up to first paint, from process start",
                  "CPU of the start-up", "resident memory after start", "CPU while idle"):
        for line in text.splitlines():
            if line.startswith(label):
                cells = re.split(r"\s{2,}", line.strip())
                if len(cells) >= 3:
                    add(cells[0], f"small {cells[1]}, large {cells[2]}", target=targets.get(label, ""))
                if label == "CPU of the start-up" and len(cells) >= 3:
                    small, large = (float(c.split()[0]) for c in cells[1:3])
                    add("start-up CPU of the large files beyond the small ones", f"{large - small:.0f} ms",
                        target="<= 60 ms")

link = bench("bench_link")
for name, b in link.items():
    if "x_line_rate" in b:
        add(f"receive path {name}", f"{b['x_line_rate']:.0f}x line rate", "4800 baud = 480 B/s",
            f"{b['x_line_rate']:.0f}x")
    if "median_us" in b:
        add(f"frame -> posted notice {name}", f"median {b['median_us']:.0f} us, p99 {b['p99_us']:.0f} us")
serial = bench("bench_serial")
for name, b in serial.items():
    if "bytes_per_second" in b and name.startswith("BM_ReceiveBurst"):
        add(f"serial port {name}", f"{b['bytes_per_second'] / 1e3:.1f} kB/s", "480 B/s",
            f"{b['bytes_per_second'] / 480:.0f}x")

stores = bench("bench_app_stores")
for name, label in (("BM_CallLogSaveAgainstFloor", "calls.log save, 100,000 rows, one call per save"),
                    ("BM_PhoneBookSaveAgainstFloor", "phonebook.log save, 10,000 entries")):
    b = next((v for k, v in stores.items() if k.startswith(name)), None)
    if b:
        add(label + " (median)", f"{b['save_ms']:.1f} ms", f"temp+fsync+rename+fsync dir {b['floor_ms']:.1f} ms",
            f"{b['ratio']:.2f}x", "<= 1.1x")
for name, label in (("BM_LoadCallLog", "load calls.log, 100,000 rows"),
                    ("BM_LoadPhoneBook", "load phonebook.log, 10,000 entries (with its sort)")):
    b = stores.get(name)
    if b:
        add(label, f"{b['real_time']:.1f} {b['time_unit']}")

web = os.path.join(out, "web.txt")
if os.path.exists(web):
    text = open(web).read()
    mean = re.search(r"mean:\s+ours\s+(\d+) req/s\s+nginx\s+(\d+) req/s", text)
    ratio = re.search(r"ratio ours/nginx \(median of rounds\): ([\d.]+)", text)
    if mean and ratio:
        add("page server, new connection per page", f"{mean.group(1)} req/s", f"nginx {mean.group(2)} req/s",
            f"{ratio.group(1)}x", ">= 1.0x")

idle = os.path.join(out, "idle.txt")
if os.path.exists(idle):
    idle_targets = {"shown": "<= 0.10 %", "hidden": "<= 0.03 %", "minimised": "<= 0.03 %"}
    for m in re.finditer(r"idle_cpu_percent_(\w+) ([\d.]+)", open(idle).read()):
        add(f"CPU while idle, unit connected, window {m.group(1)}", f"{m.group(2)} % of one core",
            target=idle_targets.get(m.group(1), ""))

integrations = os.path.join(out, "integrations.txt")
if os.path.exists(integrations):
    grid = dict(re.findall(r"^(off|on): row complete in the live grid\s+([\d.]+)", open(integrations).read(), re.M))
    if "on" in grid and "off" in grid:
        add("row in the live grid, notifications + MQTT on (median)", f"{grid['on']} ms",
            f"off {grid['off']} ms", f"{float(grid['on']) / float(grid['off']):.2f}x")

flood = os.path.join(out, "flood.txt")
if os.path.exists(flood):
    text = open(flood).read()
    for label in ("flood's end -> call in calls.log", "SIGTERM after the flood and a call -> exit"):
        m = re.search(re.escape(label) + r": (.+)", text)
        if m:
            add(f"{label} (20,000 on-hook frames, 20,000-row calls.log)", m.group(1))

for name in sorted(os.listdir(out)):
    m = re.match(r"fuzz_(\w+)\.txt$", name)
    if not m:
        continue
    runs = re.search(r"stat::number_of_executed_units: (\d+)", open(os.path.join(out, name)).read())
    if runs:
        add(f"fuzz_{m.group(1)}: executions in one run", f"{int(runs.group(1)) / 1e6:.2f} M", target=">= 5 M in 60 s")

month = os.path.join(out, "month.txt")
if os.path.exists(month):
    marks = [l.split() for l in open(month) if re.match(r"^(start|\d+)\s+[\d.]+\s+\d+\s+\d+", l)]
    if len(marks) >= 2:
        first, last = marks[0], marks[-1]
        calls = int(last[0]) if last[0].isdigit() else 0
        if calls > 0:
            growth = (float(last[1]) - float(first[1])) / calls * 1000
            add("a month of calls: resident memory growth", f"{growth:.2f} MiB per 1,000 calls",
                f"descriptors {first[2]} -> {last[2]}, threads {first[3]} -> {last[3]}", "",
                "<= 0.6 MiB per 1,000; flat")

lines = bench("bench_lineserver")
publish = {n: lines.get(f"BM_LineServerPublishCall/{n}/manual_time") for n in (0, 100)}
if publish[0] and publish[100]:
    add("line server: caller's CPU in PublishCall, 100 clients", f"{publish[100]['real_time']:.1f} us",
        f"0 clients {publish[0]['real_time']:.1f} us", f"{publish[100]['real_time'] / publish[0]['real_time']:.2f}x")
reach = {n: lines.get(f"BM_LineServerCallToAllClients/{n}") for n in (1, 100)}
if reach[1] and reach[100]:
    add("line server: call -> line read by all 100 clients", f"{reach[100]['real_time']:.0f} us",
        f"1 client {reach[1]['real_time']:.0f} us", f"{reach[100]['real_time'] / reach[1]['real_time']:.1f}x")

load = open("/proc/loadavg").read().split()[:3]
print(f"Brisa Ringlore figures; {os.cpu_count()} cores, load average now {' '.join(load)}")
header = ("figure", "value", "peer (floor, old value)", "ratio", "target")
widths = [max(len(r[i]) for r in rows + [header]) for i in range(5)]
line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
print(line(header))
print(line(tuple("-" * w for w in widths)))
for r in rows:
    print(line(r))
PY
