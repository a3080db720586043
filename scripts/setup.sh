#!/usr/bin/env bash
# Installs the Debian packages qorv needs, when they are missing: to build and
# run it with --run-only, to build and run its tests too without, and with
# --sanitize also the sanitizer build's and the fuzzers' (scripts/sanitize.sh).
set -euo pipefail

# What building and running the program needs.
packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-translations-l10n
  libcdio-dev libcdio-paranoia-dev libcue-dev libsndfile1-dev librubberband-dev
  libdiscid-dev
  portaudio19-dev libasound2-dev libjack-jackd2-dev
  fonts-noto-cjk
)
# What the tests and benchmarks need besides: GoogleTest and Google Benchmark,
# a virtual display, a PulseAudio null sink, and the other programs that judge
# our output (libass, ffmpeg, flac, the desktop and package validators), and
# what making the Debian package needs (the icons' renderer, dpkg-shlibdeps,
# file).
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick xdotool
  pulseaudio pulseaudio-utils libasound2-plugins
  libass-dev ffmpeg flac
  desktop-file-utils appstream lintian librsvg2-bin dpkg-dev file
)
# The sanitizer build and the fuzzers: clang, its sanitizer runtimes, and
# llvm-14 for the symbolizer that names the frames of a report.
sanitize_packages=(
  clang libclang-rt-14-dev llvm-14
)
case "${1:-}" in
  --run-only) ;;
  --sanitize) packages+=("${test_packages[@]}" "${sanitize_packages[@]}") ;;
  *) packages+=("${test_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
else
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
