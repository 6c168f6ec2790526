#!/usr/bin/env bash
# Installs, with apt-get, whatever the build needs and the machine lacks.
# Runs as root, or through sudo.
set -euo pipefail
# The virtual display (Xvfb, run by xvfb-run with xauth) is where the tests
# open the real SDL window and the footprint script runs the SDL client.
packages=(build-essential cmake ninja-build ccache pkg-config libsdl2-dev nettle-dev zlib1g-dev libmpg123-dev
          libxext-dev   # the X shared-memory header (the library itself is the one SDL loads)
          libfreetype-dev fonts-dejavu-core   # the data kit's letters
          libfluidsynth-dev timgm6mb-soundfont   # MIDI songs: the synthesiser and a General MIDI bank
          libavformat-dev libavcodec-dev libswscale-dev libavutil-dev   # the movies
          libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-dev    # the fuzz build: clang and its libFuzzer and sanitizer runtimes
          xvfb xauth
          tesseract-ocr   # the road tests read button labels and tooltips off the screen
          desktop-file-utils dpkg-dev file)   # the install test checks the desktop entry; `make package`
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
