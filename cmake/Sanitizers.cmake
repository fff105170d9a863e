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
    # Line tables are all a report's stack needs, and much quicker to build.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-fsanitize=${GRUX_SANITIZER} -fno-omit-frame-pointer -gline-tables-only)
    else()
        add_compile_options(-fsanitize=${GRUX_SANITIZER} -fno-omit-frame-pointer -g)
    endif()
    add_link_options(-fsanitize=${GRUX_SANITIZER})
endif()

if(GRUX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "GRUX_FUZZ needs Clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Instrumenting JUCE's graphics, windowing and device modules costs most of a
# sanitizer build's time and checks code that only ever runs on the message
# thread and is not ours. They are compiled plainly; the sanitizers' run-time
# still watches every allocation. The modules our code leans on for state,
# parameters, threads and audio (core, events, data structures, audio basics,
# audio processors) stay instrumented. Applies to the targets of the folder
# it is called from, after JUCE has been found; the modules named stay
# instrumented there too.
function(grux_instrument_only_the_core)
    if(NOT GRUX_SANITIZER AND NOT GRUX_FUZZ)
        return()
    endif()

    foreach(source IN ITEMS
            juce_gui_basics/juce_gui_basics.cpp
            juce_gui_extra/juce_gui_extra.cpp
            juce_graphics/juce_graphics.cpp
            juce_audio_utils/juce_audio_utils.cpp
            juce_audio_devices/juce_audio_devices.cpp
            juce_audio_formats/juce_audio_formats.cpp
            juce_audio_processors/juce_audio_processors_ara.cpp
            juce_audio_processors/juce_audio_processors_lv2_libs.cpp)
        get_filename_component(module "${source}" DIRECTORY)

        if(NOT module IN_LIST ARGN)
            set_source_files_properties("${JUCE_MODULES_DIR}/${source}" PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
        endif()
    endforeach()
endfunction()

# A plug-in module of a sanitizer or fuzzing build leaves the sanitizers'
# run-time (and libFuzzer's coverage callbacks) to the program that loads
# it, which has them: it cannot be linked with --no-undefined.
function(grux_let_the_host_bring_the_sanitizers target)
    if(NOT GRUX_SANITIZER AND NOT GRUX_FUZZ)
        return()
    endif()

    get_target_property(options ${target} LINK_OPTIONS)

    if(options)
        list(REMOVE_ITEM options "-Wl,--no-undefined")
        set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
    endif()
endfunction()
