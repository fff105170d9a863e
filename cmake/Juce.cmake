# Where JUCE comes from, and the JUCE features the project switches off.
#
# By default the system's JUCE (Debian's juce-modules-source) is used through
# its CMake package. Pointing GRUX_JUCE_DIR at a JUCE source tree builds
# against that tree instead (used for JUCE 8).

if(GRUX_JUCE_DIR)
    add_subdirectory("${GRUX_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    # The tree's project() sets its version in its own scope only.
    get_directory_property(JUCE_VERSION DIRECTORY "${GRUX_JUCE_DIR}" DEFINITION JUCE_VERSION)
    set(GRUX_SYSTEM_JUCE FALSE)
else()
    # Cross-compiling, the system's JUCE is still the build machine's: its
    # modules are sources, and its juceaide runs the build-time steps. The
    # target's search paths do not lead there, so it is named directly.
    if(CMAKE_CROSSCOMPILING AND NOT JUCE_DIR)
        file(GLOB GRUX_HOST_JUCE_DIRS LIST_DIRECTORIES true /usr/lib/*/cmake/JUCE-* /usr/lib/cmake/JUCE-*)
        list(SORT GRUX_HOST_JUCE_DIRS COMPARE NATURAL ORDER DESCENDING)
        list(GET GRUX_HOST_JUCE_DIRS 0 GRUX_HOST_JUCE_DIR)
        set(JUCE_DIR "${GRUX_HOST_JUCE_DIR}" CACHE PATH "The build machine's JUCE CMake package" FORCE)
    endif()
    find_package(JUCE CONFIG REQUIRED)
    set(GRUX_SYSTEM_JUCE TRUE)
endif()
message(STATUS "GRUX: building against JUCE ${JUCE_VERSION}")

# Debian's JUCE takes PNG and JPEG support from the system libraries; targets
# that are not made by juce_add_plugin must link them themselves.
set(GRUX_JUCE_SYSTEM_LIBRARIES "")
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    set(GRUX_JUCE_SYSTEM_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# Debian's JUCE also drops its bundled zlib, libpng and libjpeg on Windows.
# zlib comes with the cross toolchain (libz-mingw-w64-dev); static builds of
# libpng and libjpeg are made by scripts/build-windows.sh into the folder
# GRUX_WINDOWS_LIBRARIES names (include/ and lib/).
if(WIN32 AND GRUX_SYSTEM_JUCE)
    set(GRUX_WINDOWS_LIBRARIES "" CACHE PATH "Static Windows builds of libpng and libjpeg (include/, lib/)")
    set(GRUX_WINDOWS_IMAGE_ARCHIVES
        "${GRUX_WINDOWS_LIBRARIES}/lib/libpng16.a"
        "${GRUX_WINDOWS_LIBRARIES}/lib/libjpeg.a")
    foreach(archive IN LISTS GRUX_WINDOWS_IMAGE_ARCHIVES)
        if(NOT EXISTS "${archive}")
            message(FATAL_ERROR "GRUX: ${archive} is missing. Build for Windows with scripts/build-windows.sh, "
                                "which makes these libraries and sets GRUX_WINDOWS_LIBRARIES.")
        endif()
    endforeach()
    add_library(grux_windows_image_libraries INTERFACE)
    target_include_directories(grux_windows_image_libraries SYSTEM INTERFACE "${GRUX_WINDOWS_LIBRARIES}/include")
    target_link_libraries(grux_windows_image_libraries INTERFACE ${GRUX_WINDOWS_IMAGE_ARCHIVES} z)
    set(GRUX_JUCE_SYSTEM_LIBRARIES grux_windows_image_libraries)
endif()

# Configuration shared by every target that compiles JUCE modules.
set(GRUX_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCER_ENABLE_GPL_MODE=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_USE_CAMERA=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# The VST3 module carries a Windows version resource with the vendor and
# product strings.
function(grux_add_windows_version_resource target)
    if(WIN32 AND TARGET ${target}_VST3)
        set(GRUX_RC_COMPANY "${GRUX_VENDOR}")
        set(GRUX_RC_PRODUCT "${GRUX_FULL_NAME}")
        configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${CMAKE_BINARY_DIR}/grux_version.rc" @ONLY)
        target_sources(${target}_VST3 PRIVATE "${CMAKE_BINARY_DIR}/grux_version.rc")
    endif()
endfunction()

# Gives a library the headers and configuration of JUCE modules without
# compiling them into it: each program that links the library compiles the
# modules once, together with whatever else of JUCE it uses.
function(grux_use_juce_modules target)
    foreach(module IN LISTS ARGN)
        target_include_directories(${target} SYSTEM PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${target} PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
        target_link_libraries(${target} INTERFACE juce::${module})
    endforeach()
endfunction()

# Lets a target use a static library that compiled JUCE modules privately (the
# plug-in's shared code, the hosting library) the way JUCE's format wrappers
# do: with the library's headers and configuration, without compiling JUCE a
# second time.
function(grux_use_library target library)
    target_link_libraries(${target} PRIVATE ${library})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
endfunction()
