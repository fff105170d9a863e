# What this build makes and where, for the scripts: grux-artefacts.sh (to
# source from bash) and grux-artefacts.json (to read from Python), both in the
# build folder, both written from the one list below: the identity at the top
# of CMakeLists.txt and the path of every artefact this build makes (only
# those it makes: a cross-build has no LV2 bundle).

set(grux_artefacts_shell "# Written by CMake (cmake/Artefacts.cmake): what this build makes and where.\n")
set(grux_artefacts_json "{")

macro(grux_artefact_fact name value)
    string(REPLACE "'" "'\\''" grux_shell_value "${value}")
    string(REPLACE "\\" "\\\\" grux_json_value "${value}")
    string(REPLACE "\"" "\\\"" grux_json_value "${grux_json_value}")
    string(APPEND grux_artefacts_shell "${name}='${grux_shell_value}'\n")
    if(NOT grux_artefacts_json STREQUAL "{")
        string(APPEND grux_artefacts_json ",")
    endif()
    string(APPEND grux_artefacts_json "\n  \"${name}\": \"${grux_json_value}\"")
endmacro()

foreach(fact IN ITEMS GRUX_VERSION GRUX_PRODUCT GRUX_VENDOR GRUX_PLUGIN_NAME GRUX_FULL_NAME GRUX_BUNDLE_NAME
                      GRUX_PACKAGE GRUX_LV2_URI GRUX_LV2_MONO_URI)
    grux_artefact_fact(${fact} "${${fact}}")
endforeach()
# Where VST3 hosts look for the presets, below their presets folder.
grux_artefact_fact(GRUX_PRESET_FOLDER "${GRUX_VENDOR}/${GRUX_PLUGIN_NAME}")
grux_artefact_fact(GRUX_BUILD_DIR "${CMAKE_BINARY_DIR}")

grux_artefact_fact(GRUX_VST3_BUNDLE "${GRUX_VST3_BUNDLE}")
grux_artefact_fact(GRUX_VST3_MODULE "$<TARGET_FILE:Grux_VST3>")
if(TARGET Grux_LV2)
    grux_artefact_fact(GRUX_LV2_BUNDLE "${GRUX_LV2_BUNDLE}")
endif()
if(TARGET Grux_Standalone)
    grux_artefact_fact(GRUX_STANDALONE "$<TARGET_FILE:Grux_Standalone>")
endif()
if(TARGET grux-host)
    grux_artefact_fact(GRUX_HOST "$<TARGET_FILE:grux-host>")
endif()
if(TARGET grux-snapshot)
    grux_artefact_fact(GRUX_SNAPSHOT "$<TARGET_FILE:grux-snapshot>")
endif()
if(GRUX_VST3_PRESETS)
    grux_artefact_fact(GRUX_VST3_PRESETS "${GRUX_VST3_PRESETS}")
endif()
string(APPEND grux_artefacts_json "\n}\n")

file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/grux-artefacts.sh" CONTENT "${grux_artefacts_shell}")
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/grux-artefacts.json" CONTENT "${grux_artefacts_json}")
