#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any
# is missing. Quick when everything is there.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools
    zlib1g-dev libjpeg62-turbo-dev libjpeg-turbo-progs libtiff-dev libpng-dev libgif-dev
    libexif-dev libiptcdata0-dev libmagick++-6.q16-dev libopenjp2-7-dev libsane-dev libsane1
    libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    imagemagick poppler-utils xdg-utils
    graphicsmagick netpbm libopenjp2-tools
    liblcms2-dev liblcms2-utils
    libwebp-dev webp libheif-dev libheif-examples libjxl-dev libjxl-tools libraw-dev libraw-bin
    libexiv2-dev libimage-exiftool-perl
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
