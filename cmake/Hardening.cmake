# Debian's hardening of compiled programs, as `dpkg-buildflags` gives it on
# Debian 12 with DEB_BUILD_MAINT_OPTIONS=hardening=+all: a stack protector,
# checked buffer functions (_FORTIFY_SOURCE), format strings checked,
# relocations made read-only before the program starts (full RELRO, -z now)
# and position-independent programs. For every target of a Linux build,
# JUCE's modules included, so that the tests run the code that ships.
# Sanitizer builds do their own checking and leave it out.
option(GRUX_HARDENING "Build with Debian's hardening flags (Linux)" ON)

if(GRUX_HARDENING AND NOT GRUX_SANITIZER AND NOT GRUX_FUZZ AND CMAKE_SYSTEM_NAME STREQUAL "Linux"
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES C CXX)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    # Fortified functions need the optimiser to know the buffers' sizes.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
