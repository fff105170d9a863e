# The factory presets (source/presets/FactoryPresets.h) as VST3 preset files,
# one per preset, written into factory-presets/ in the build folder by
# grux_vst3_presets: the plug-in's own processor saves each preset's state.

add_executable(grux_vst3_presets source/presets/WriteVst3Presets.cpp source/presets/VstPresetFile.cpp)
grux_use_library(grux_vst3_presets Grux)
target_link_libraries(grux_vst3_presets PRIVATE ${GRUX_JUCE_SYSTEM_LIBRARIES})

set(GRUX_VST3_PRESETS "${CMAKE_BINARY_DIR}/factory-presets")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/factory-presets.stamp"
    COMMAND grux_vst3_presets "${GRUX_VST3_PRESETS}" "${GRUX_VST3_CLASS_ID}"
    COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/factory-presets.stamp"
    DEPENDS grux_vst3_presets
    VERBATIM)
add_custom_target(GruxPresets ALL DEPENDS "${CMAKE_BINARY_DIR}/factory-presets.stamp")
