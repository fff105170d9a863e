#!/usr/bin/env bash
# Cross-builds the 64-bit Windows VST3 on this Linux machine with Debian's
# mingw-w64 toolchain and the system's JUCE, into build-windows/:
#
#   scripts/build-windows.sh                        # the VST3 module
#   scripts/build-windows.sh grux-host grux-snapshot  # ...and these programs
#
# Debian's JUCE leaves out its bundled libpng and libjpeg; static Windows
# builds of both are made once from Debian's own source packages and kept in
# the build folder. Safe to run again: only what changed is rebuilt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_WINDOWS_BUILD_DIR:-$root/build-windows}"
jobs="${GRUX_JOBS:-$(nproc)}"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
libraries="$build/libraries"

source "$root/scripts/dependencies.sh"
source "$root/scripts/artefacts.sh"
grux_install_packages cmake ninja-build juce-modules-source
grux_install_windows_dependencies

# Unpacks the newest source package of `name` that the archive still serves
# into the current folder (a security update's sources can lag behind its index).
fetch_source() { # name
    grux_enable_source_packages "$1"
    local version
    for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -r -V -u); do
        if apt-get source -q "$1=$version" >fetch.log 2>&1; then
            return 0
        fi
    done
    cat fetch.log >&2
    echo "build-windows: cannot fetch the source package $1" >&2
    return 1
}

# Configures and builds one library for Windows; installs nothing.
cross_build() { # source-folder build-folder target cmake-options...
    local source="$1" binary="$2" target="$3"
    shift 3
    cmake -S "$source" -B "$binary" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$libraries" "$@" >/dev/null
    cmake --build "$binary" --parallel "$jobs" --target "$target" >/dev/null
}

build_image_libraries() {
    local work="$build/libraries-src"
    rm -rf "$work" "$libraries"
    mkdir -p "$work" "$libraries/include" "$libraries/lib"
    (
        cd "$work"
        fetch_source libpng1.6
        fetch_source libjpeg-turbo
    )
    local png jpeg
    png="$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
    jpeg="$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"

    echo "Cross-building $(basename "$png") for Windows"
    cross_build "$png" "$work/png-build" png_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF
    cp "$work/png-build/libpng16.a" "$libraries/lib/"
    cp "$png/png.h" "$png/pngconf.h" "$work/png-build/pnglibconf.h" "$libraries/include/"

    echo "Cross-building $(basename "$jpeg") for Windows"
    cross_build "$jpeg" "$work/jpeg-build" jpeg-static -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    cp "$work/jpeg-build/libjpeg.a" "$libraries/lib/"
    # JUCE's JPEG loader also reads the library's internal header. It includes
    # the headers inside a namespace of its own, after <windows.h>: the
    # Windows jconfig.h then leaves `boolean` to the global one of
    # <rpcndr.h>, and the namespace lacks it. The same type, unconditionally:
    cp "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$jpeg/jpegint.h" "$libraries/include/"
    sed '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef __RPCNDR_H__/d;/^#endif/d}' \
        "$work/jpeg-build/jconfig.h" >"$libraries/include/jconfig.h"

    rm -rf "$work"
    touch "$libraries/complete"
}

if [ ! -f "$libraries/complete" ]; then
    build_image_libraries
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGRUX_BUILD_TESTS=OFF -DGRUX_WINDOWS_LIBRARIES="$libraries"
cmake --build "$build" --parallel "$jobs" --target Grux_VST3 "$@"

echo
echo "Windows VST3: $(grux_artefact "$build" GRUX_VST3_BUNDLE)"
