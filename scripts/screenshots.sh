#!/usr/bin/env bash
# Takes a PNG picture of every window of the program under a virtual X server
# (Xvfb), with calls played by the unit emulator, so that a person can look at
# them: texts cut off, sizes, alignment, empty areas.
#
#   bash scripts/screenshots.sh [OUTPUT_FOLDER]     (default: screenshots/)
#
# Not part of the tests. Builds the release tree first when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-screenshots}")

bash scripts/install-deps.sh
bash scripts/make-tree.sh release >/dev/null

bin=$PWD/build/bin
folder=$(mktemp -d -t ringlore-shots.XXXXXX)
trap 'kill $sim 2>/dev/null || true; rm -rf "$folder"' EXIT
# The tool runs from a program folder of its own: the control finds COM1 in
# the folder of the running executable.
cp "$bin/screenshots" "$bin/libtavi.so" "$bin/automation.reg" "$bin/offhook.bmp" "$bin/onhook.bmp" "$folder/"
# A phone book with a few entries, so that calls are named.
printf '%s\r\n' 'GenerelSettings,0' 'UserSettings' '623,375,150,120,170,200,200,200,200,200,200,200,93,122' \
  'NAME,NUMBER,COMPANY,"ADDRESS 1","ADDRESS 2",TOWN,COUNTY,POSTCODE,NOTE1,NOTE2' \
  '"Tobias Fenwick",01632960333,"Fenwick & Daughters Removals","1 Mill Lane",,Ashby,Leics,"LE65 1AA",,' \
  '"Ada Lumen",01632960999,"Lumen Lighting",,,,,,,' \
  '"Home office",01632960555,,,,,,,,' \
  '"Cousin Rita",01632960777,,,,,,,"calls on Sundays",' >"$folder/phonebook.log"
printf '%s\r\n' '[General]' 'Prefix=1' 'PrefixBracket=1' >"$folder/callerid.ini"

"$bin/unitsim" --link "$folder/COM1" --script tools/screenshots/calls.txt </dev/null >/dev/null 2>"$folder/unitsim.log" &
sim=$!
for _ in $(seq 50); do [ -L "$folder/COM1" ] && break; sleep 0.1; done

mkdir -p "$out"
# A tray host in the virtual display, so the tray icon has somewhere to go.
LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype pixel --width 120 --height 32 --SetDockType false &
    sleep 1
  fi
  "$1/screenshots" "$1" "$2" 22' _ "$folder" "$out"
echo "pictures in $out"
