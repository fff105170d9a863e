# Cross-compiles for 64-bit ARM Linux (aarch64) with Debian's cross compiler
# (package g++-aarch64-linux-gnu), against the arm64 libraries of either
#
# - a sysroot folder holding Debian's arm64 development packages, unpacked
#   (what scripts/build-arm64.sh makes): -DGRUX_ARM64_SYSROOT=FOLDER, or
# - this machine's own arm64 packages (multiarch): no sysroot.
#
#   cmake -S . -B build-arm64 -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
#         -DGRUX_ARM64_SYSROOT=build-arm64/sysroot
#
# The build's own programs (the LV2 description's writer, the VST3 presets'
# writer) and the tests run under QEMU's user-mode emulator.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(GRUX_ARM64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${GRUX_ARM64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${GRUX_ARM64_TRIPLE}-g++)

# CMake reads this file again for each compiler check; the sysroot has to
# reach those too.
set(GRUX_ARM64_SYSROOT "${GRUX_ARM64_SYSROOT}" CACHE PATH "Debian's arm64 packages unpacked, or empty for multiarch")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GRUX_ARM64_SYSROOT)

if(GRUX_ARM64_SYSROOT)
    # The compiler's own C and C++ libraries (the cross toolchain's, the same
    # versions as Debian's arm64 ones) come first; everything else is the
    # sysroot's.
    set(CMAKE_SYSROOT "${GRUX_ARM64_SYSROOT}")
    set(CMAKE_FIND_ROOT_PATH "${GRUX_ARM64_SYSROOT}")
    set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "${GRUX_ARM64_SYSROOT}")
    set(ENV{PKG_CONFIG_LIBDIR}
        "${GRUX_ARM64_SYSROOT}/usr/lib/${GRUX_ARM64_TRIPLE}/pkgconfig:${GRUX_ARM64_SYSROOT}/usr/share/pkgconfig")
    set(grux_emulator_root "${GRUX_ARM64_SYSROOT}")
else()
    # Multiarch: the arm64 packages live beside the build machine's, and
    # CMake looks in their architecture's folders first.
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${GRUX_ARM64_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
    set(grux_emulator_root /)
endif()

# The emulator finds the arm64 loader and libraries under its root (-L)
# before the build machine's folders.
find_program(GRUX_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${GRUX_QEMU_AARCH64};-L;${grux_emulator_root}")
