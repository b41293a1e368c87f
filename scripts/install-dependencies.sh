#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the Standalone app need.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source openssl libpugixml-dev rapidjson-dev
    libgif-dev  # giflib: the GIF pictures from outside (news pictures, skins), never JUCE's own GIF reader
    lv2-dev  # LV2's core vocabulary: hosts learn from it that an instrument is a generator
    libjack-jackd2-dev  # JACK's headers: the Standalone app's JACK driver (libjack itself is loaded when present)
    jackd2  # the JACK server (dummy driver) and jack_lsp: the test of the Standalone app reconnecting
    clang libclang-rt-14-dev clang-format-14
    libgtest-dev libbenchmark-dev
    xvfb xdotool imagemagick
    openbox  # a window manager without a compositor: the dialogs' window test runs under it
    python3 python3-fonttools fonts-spleen fonts-texgyre fonts-dejavu-extra
)
# libcurl's development files, in whichever flavour is there (juce-modules-source brings one).
curl_dev=$(dpkg-query -W -f='${Status}\n' 'libcurl4-*-dev' 2>/dev/null || true)
[[ "$curl_dev" == *"install ok installed"* ]] || packages+=(libcurl4-gnutls-dev)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
