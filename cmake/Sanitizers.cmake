# Opt-in sanitizer builds: configure a separate build folder with
# -DGRUX_SANITIZER=address (or undefined, thread) and everything in it,
# JUCE included, is instrumented.
if(GRUX_SANITIZER)
    if(NOT GRUX_SANITIZER MATCHES "^(address|undefined|thread)$")
        message(FATAL_ERROR "GRUX_SANITIZER must be address, undefined or thread, not '${GRUX_SANITIZER}'")
    endif()
    add_compile_options(-fsanitize=${GRUX_SANITIZER} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${GRUX_SANITIZER})
endif()
