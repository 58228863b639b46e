#!/usr/bin/env bash
# Installs Brisa Ringlore for the user who runs it, or under a chosen prefix.
#
#   scripts/install.sh            ~/.local: the program folder ~/.local/lib/brisa-ringlore,
#                                 the launcher ~/.local/bin/brisa-ringlore, a menu entry
#   scripts/install.sh PREFIX     the same under PREFIX (for example /opt/brisa-ringlore
#                                 or /usr/local, as root); the program folder must then be
#                                 made writable by the user who runs the program
#
# Builds what the program needs in the release tree (build/) first: the Debian
# packages the project needs are installed when the tree does not exist yet.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=${1:-$HOME/.local}
case "$prefix" in
  /*) ;;
  *) prefix=$PWD/$prefix ;;
esac

if [ ! -f build/CMakeCache.txt ]; then
  bash scripts/install-deps.sh
  cmake --preset release >/dev/null
fi
cmake --build build -j "$(nproc)" --target BrisaRinglore register_tavi
cmake --install build --prefix "$prefix"

folder=$prefix/lib/brisa-ringlore
echo
echo "Brisa Ringlore is installed in $folder"
echo "  start it from the desktop's menu, or run: $prefix/bin/brisa-ringlore"
if [ ! -w "$folder" ]; then
  echo "  note: $folder is not writable by $(id -un); the program keeps its files there"
fi
case ":$PATH:" in
  *":$prefix/bin:"*) ;;
  *) echo "  note: $prefix/bin is not on your PATH" ;;
esac
if [ "$(id -u)" -eq 0 ] || id -nG | tr ' ' '\n' | grep -qx dialout; then :; else
  echo "  serial access: sudo usermod -aG dialout $(id -un)   (then log out and in again)"
fi
if command -v update-desktop-database >/dev/null && [ -d "$prefix/share/applications" ]; then
  update-desktop-database -q "$prefix/share/applications" 2>/dev/null || true
fi
