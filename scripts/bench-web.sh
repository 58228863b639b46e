#!/usr/bin/env bash
# Requests per second for the call-log page: our page server against nginx
# serving the same bytes on 127.0.0.1, both measured with wrk in one run.
#
#   scripts/bench-web.sh [BUILD_DIR]      (default build-bench-web, release)
#
# Every request is a new connection ("Connection: close"), because that is
# how the page is served: one page per connection. Both servers run one event
# loop on one core (nginx: worker_processes 1). The rounds alternate between
# the two, so that other load on the machine falls on both alike; the ratio
# is ours over nginx, the median of the rounds' ratios. Settings through the
# environment: CALLS (rows on the page, 40), ROUNDS (6), BENCH_SECONDS (5 a
# round), CONNECTIONS (10; wrk's connections, kept below the page server's
# listen backlog of 15, beyond which the kernel drops connects and the
# clients retry after a second).
# Needs nginx-light and wrk (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench-web}
calls=${CALLS:-40}
rounds=${ROUNDS:-6}
seconds=${BENCH_SECONDS:-5}
connections=${CONNECTIONS:-10}

for tool in /usr/sbin/nginx /usr/bin/wrk; do
  [ -x "$tool" ] || { echo "missing $tool: install nginx-light and wrk" >&2; exit 1; }
done

if [ ! -x "$build/bench/web_serve_page" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBR_BUILD_TESTS=OFF -DBR_BUILD_APP=OFF >/dev/null
fi
cmake --build "$build" --target web_serve_page >/dev/null

work=$(mktemp -d -t bench-web.XXXXXX)
chmod 755 "$work"
mkdir -p "$work/www"
ours_pid=""
nginx_pid=""
cleanup() {
  [ -n "$ours_pid" ] && kill "$ours_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Our server: it writes the page body for nginx and prints its port.
mkfifo "$work/ours.in"
"$build/bench/web_serve_page" --port 0 --calls "$calls" --write-body "$work/www/index.html" \
  <"$work/ours.in" >"$work/ours.out" &
ours_pid=$!
exec 3>"$work/ours.in"  # keeps the server's standard input open until the end
for _ in $(seq 50); do grep -q '^port ' "$work/ours.out" && break; sleep 0.1; done
ours_port=$(sed -n 's/^port //p' "$work/ours.out")
[ -n "$ours_port" ] || { echo "our server did not start" >&2; exit 1; }
chmod 644 "$work/www/index.html"

# nginx with a configuration of its own, in the foreground, as any user.
nginx_port=$(free_port)
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  server_tokens off;
  etag off;
  sendfile on;
  open_file_cache max=16;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  types { }
  default_type "text/html; charset=windows-1252";
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location / { add_header Cache-Control no-cache; try_files /index.html =404; }
  }
}
CONF
/usr/sbin/nginx -e "$work/error.log" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/" && break; sleep 0.1; done

# Both must serve the same body.
cmp <(curl -s "http://127.0.0.1:$ours_port/") <(curl -s "http://127.0.0.1:$nginx_port/") \
  || { echo "the two servers do not serve the same bytes" >&2; exit 1; }
echo "page: $(stat -c %s "$work/www/index.html") bytes, $calls calls; wrk: 1 thread, $connections connections, ${seconds}s a round"

measure() {  # URL -> requests per second
  local out
  out=$(wrk -t1 -c"$connections" -d"${seconds}s" -H 'Connection: close' "$1")
  if grep -q -E 'Socket errors|Non-2xx' <<<"$out"; then echo "$out" | grep -E 'Socket errors|Non-2xx' >&2; fi
  sed -n 's/^Requests\/sec: *//p' <<<"$out"
}

results=()
for round in $(seq "$rounds"); do
  ours=$(measure "http://127.0.0.1:$ours_port/")
  theirs=$(measure "http://127.0.0.1:$nginx_port/")
  printf 'round %d: ours %8.0f req/s   nginx %8.0f req/s\n' "$round" "$ours" "$theirs"
  results+=("$ours" "$theirs")
done
python3 - "${results[@]}" <<'PY'
import statistics, sys
values = [float(v) for v in sys.argv[1:]]
ours, nginx = values[0::2], values[1::2]
ratio = statistics.median(o / n for o, n in zip(ours, nginx))
print(f"mean:    ours {statistics.mean(ours):8.0f} req/s   nginx {statistics.mean(nginx):8.0f} req/s")
print(f"ratio ours/nginx (median of rounds): {ratio:.2f}")
PY
