#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build and the tests need, skipping
# those already present. Sourced by setup.sh and test.sh.
set -euo pipefail

grux_packages=(
    cmake ninja-build pkg-config g++
    juce-modules-source lv2-dev libflac-dev libjack-jackd2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format xvfb xauth fonts-dejavu-core libx11-dev libxtst-dev
    g++-aarch64-linux-gnu qemu-user clang libclang-rt-14-dev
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
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

grux_install_dependencies() {
    grux_install_packages "${grux_packages[@]}"
}
