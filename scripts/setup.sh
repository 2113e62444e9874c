#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the host checks need.
# Safe to run again: packages already installed are skipped, and apt-get update runs only
# when something is missing. Non-interactive, so CI (root, no stdin) can run it as it is.
set -euo pipefail

PACKAGES=(
    # build
    juce-modules-source juce-tools cmake g++ ninja-build pkg-config ccache
    libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libgl-dev lv2-dev
    # tests and benchmarks
    libgtest-dev libbenchmark-dev python3
    # the three-hour take's check measures the host's peak memory with /usr/bin/time
    time
    # the updater's TLS test: a throwaway certificate authority, trusted over the system's bundle
    openssl ca-certificates
    # window tests run under a virtual display with a small window manager, which needs an X
    # core font (a minimal system has none, and --no-install-recommends drops them)
    xvfb xauth evilwm libxtst6 xfonts-base
    # the LV2 smoke test: a real host under a JACK server with the dummy driver
    jalv jackd2 jack-tools jack-capture sox
    # the window checks in real hosts press keys, click and drag the pointer (xdotool) and read
    # the host window's size back (xwininfo)
    xdotool x11-utils
    # the install check finds the installed LV2 the way hosts do; the LV2 description check reads
    # the bundle with lilv
    liblilv-dev lilv-utils
    # the project-state fuzz target: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-14-dev
    # Ardour 7 runs sessions and offline exports headless (ardour7-lua, ardour7-export); the JACK
    # players and comparisons in Python
    ardour python3-jack-client python3-numpy
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable realtime scheduling; answer it beforehand.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update -q </dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
