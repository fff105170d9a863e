# Opt-in sanitizer builds: configure a separate build folder with
# -DGRUX_SANITIZER=address (or undefined, thread, or a comma-separated
# combination such as address,undefined) and everything in it, JUCE
# included, is instrumented. -DGRUX_FUZZ=ON (Clang only) adds coverage for
# libFuzzer and builds the fuzz targets.
option(GRUX_FUZZ "Build the libFuzzer targets (needs Clang)" OFF)

if(GRUX_SANITIZER)
    string(REPLACE "," ";" grux_sanitizers "${GRUX_SANITIZER}")
    foreach(sanitizer IN LISTS grux_sanitizers)
        if(NOT sanitizer MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "GRUX_SANITIZER takes address, undefined or thread (comma-separated), not '${GRUX_SANITIZER}'")
        endif()
    endforeach()
    add_compile_options(-fsanitize=${GRUX_SANITIZER} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${GRUX_SANITIZER})
endif()

if(GRUX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "GRUX_FUZZ needs Clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
