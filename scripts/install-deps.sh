#!/usr/bin/env bash
# Installs the Debian packages the project needs, skipping apt-get entirely
# when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev llvm
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libasound2-dev libxext-dev
  # a private session bus for the desktop-notification tests and benchmarks
  dbus dbus-x11
  xvfb xauth fonts-dejavu-core chromium curl
  # a system tray in the virtual display, for the pictures of the tray icon
  trayer
  nginx-light wrk
  # MQTT publishing; its tests run a real broker and client
  libmosquitto-dev mosquitto mosquitto-clients
  # libfaketime: the day-of-calls test starts the program's clock just before
  # midnight; the clock-step test sets it an hour forward and back during a call
  faketime libfaketime
  # numbers in their written forms; an address-book server for the contact tests
  libphonenumber-dev python3-radicale
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
