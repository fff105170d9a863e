#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build and the tests need, skipping
# those already present. Sourced by setup.sh and test.sh.
set -euo pipefail

grux_packages=(
    cmake ninja-build pkg-config g++
    juce-modules-source lv2-dev liblilv-dev lilv-utils sordi python3 libflac-dev libjack-jackd2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format xvfb xauth fonts-dejavu-core libx11-dev libxtst-dev
    g++-aarch64-linux-gnu qemu-user clang libclang-rt-14-dev
    zam-plugins
    python3-pil python3-numpy python3-fonttools # tools/artwork, which a test runs
    espeak-ng sox # the manual's figures, which a test makes again (with numpy and PIL)
)

# Installs those of the given packages that are missing.
grux_install_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    # Another installation running at the same time holds dpkg's lock: wait
    # for it rather than fail.
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
}

grux_install_dependencies() {
    grux_install_packages "${grux_packages[@]}"
}

# Drawing the user manual's figures (scripts/manual.sh); checking them needs
# only numpy and PIL, and espeak-ng and sox for the presets' material.
grux_manual_packages=(python3-matplotlib)

# The Windows cross-build: the mingw-w64 compilers (POSIX threads) with their
# zlib, dpkg-dev to unpack Debian's libpng and libjpeg sources, and Wine's
# 64-bit loader to run what was built.
grux_windows_packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine64)

grux_install_windows_dependencies() {
    grux_install_packages "${grux_windows_packages[@]}"
}

# The 64-bit ARM cross-build: the cross compiler, QEMU's static user-mode
# emulator (which can also be copied into a chroot), and mmdebstrap to unpack
# Debian's arm64 packages into a folder of their own.
grux_arm64_packages=(g++-aarch64-linux-gnu qemu-user-static mmdebstrap)

grux_install_arm64_dependencies() {
    grux_install_packages "${grux_arm64_packages[@]}"
}

# Making the release files (scripts/package.sh): the Windows installer
# compiler, zip, the Debian package tools and lintian; and for its check,
# lilv's command-line tools (lv2ls) and sox to make test signals.
grux_packaging_packages=(nsis zip dpkg-dev lintian lilv-utils sox debootstrap)

# Turns on Debian's source packages (deb-src) for the archives the binary
# packages come from, when they are not on already.
grux_enable_source_packages() {
    if [[ "$(apt-cache showsrc "$1" 2>/dev/null)" == *"Package: "* ]]; then
        return 0
    fi
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Enabling Debian source packages (deb-src) to fetch $1"
    local list=/etc/apt/sources.list.d/grux-deb-src
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$list.sources" >/dev/null
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list | $sudo tee "$list.list" >/dev/null
    fi
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
}
