#!/usr/bin/env bash
# Cross-builds GRUX! for 64-bit ARM Linux (aarch64) on this machine with
# Debian's cross compiler and the system's JUCE, into build-arm64/:
#
#   scripts/build-arm64.sh                 # the release: VST3, LV2, Standalone, grux-host, presets
#   scripts/build-arm64.sh grux_engine_tests  # ...and these targets
#
# The arm64 libraries come from Debian's own arm64 packages, unpacked into
# build-arm64/sysroot from the mirror this machine's apt uses; nothing is
# installed for arm64 on the machine itself. The build's own programs run
# under QEMU's user-mode emulator. Safe to run again: only what changed is
# rebuilt, and the sysroot is made again only when its package list changes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_ARM64_BUILD_DIR:-$root/build-arm64}"
jobs="${GRUX_JOBS:-$(nproc)}"
toolchain="$root/cmake/toolchains/aarch64-linux-gnu.cmake"
sysroot="$build/sysroot"

source "$root/scripts/dependencies.sh"
grux_install_packages cmake ninja-build pkg-config juce-modules-source
grux_install_arm64_dependencies

# What the plug-in, grux-host and the tests link, and lilv's tools to render
# the LV2 with under the emulator.
arm64_packages=(
    libstdc++6 lv2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev
    libxrender-dev libxcomposite-dev libxcursor-dev libxtst-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libpng-dev libjpeg-dev zlib1g-dev liblilv-dev lilv-utils
    libgtest-dev libgmock-dev libbenchmark-dev
)

# This machine's apt sources: the same mirror and suites for arm64.
apt_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$file" ] && printf '%s\n' "$file"
    done
}

make_sysroot() {
    local sources=()
    mapfile -t sources < <(apt_sources)
    [ ${#sources[@]} -gt 0 ] || {
        echo "build-arm64: this machine's apt has no sources to take arm64 packages from" >&2
        exit 1
    }
    echo "Unpacking Debian's arm64 packages into $sysroot"
    rm -rf "$sysroot" "$sysroot.new"
    mkdir -p "$build"
    # Unpacked only (no package scripts run): a folder of headers and
    # libraries, which the emulator also takes its loader from.
    mmdebstrap --quiet --variant=extract --architectures=arm64 \
        --include="$(
            IFS=,
            echo "${arm64_packages[*]}"
        )" \
        "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$sysroot.new" "${sources[@]}"
    # Debian's development links name the libraries by absolute paths
    # (libz.so -> /lib/aarch64-linux-gnu/libz.so.1.2.13), which lead out of
    # the sysroot: the linker would then take the static library instead.
    local link target
    while IFS= read -r -d '' link; do
        target="$(readlink "$link")"
        if [[ "$target" == /* ]]; then
            ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$sysroot.new$target")" "$link"
        fi
    done < <(find "$sysroot.new" -type l -print0)
    sysroot_stamp >"$sysroot.new/grux-sysroot"
    mv "$sysroot.new" "$sysroot"
    # What was built against another sysroot is built again.
    find "$build" -mindepth 1 -maxdepth 1 ! -name sysroot -exec rm -rf {} +
}

# What the sysroot is made of; it is made again when this changes.
sysroot_stamp() {
    echo "links within the sysroot"
    printf '%s\n' "${arm64_packages[@]}"
}

if ! cmp -s "$sysroot/grux-sysroot" <(sysroot_stamp); then
    make_sysroot
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGRUX_ARM64_SYSROOT="$sysroot"
cmake --build "$build" --parallel "$jobs" --target Grux_VST3 Grux_LV2 Grux_Standalone grux-host GruxPresets "$@"

source "$root/scripts/artefacts.sh"
echo
echo "64-bit ARM VST3: $(grux_artefact "$build" GRUX_VST3_BUNDLE)"
