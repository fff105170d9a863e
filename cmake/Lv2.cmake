# The LV2 bundle (GRUX.lv2): the plug-in's own LV2 glue (source/lv2/) around
# the plug-in's library, and a description written at build time from the
# parameter table by grux_lv2_description.

find_package(PkgConfig REQUIRED)
pkg_check_modules(LV2 REQUIRED IMPORTED_TARGET lv2)

# The description's writer: plain C++ that reads the parameter table.
add_executable(grux_lv2_description source/lv2/WriteDescription.cpp source/lv2/Lv2Description.cpp)
target_include_directories(grux_lv2_description PRIVATE source)
target_link_libraries(grux_lv2_description PRIVATE grux_identity)

file(GLOB GRUX_LV2_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../source/lv2/*.cpp")
list(REMOVE_ITEM GRUX_LV2_SOURCES
    "${CMAKE_CURRENT_LIST_DIR}/../source/lv2/WriteDescription.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/../source/lv2/Lv2Description.cpp")

add_library(Grux_LV2 MODULE ${GRUX_LV2_SOURCES})
grux_use_library(Grux_LV2 Grux)
target_link_libraries(Grux_LV2 PRIVATE PkgConfig::LV2)
set_target_properties(Grux_LV2 PROPERTIES
    OUTPUT_NAME ${GRUX_BUNDLE_NAME}
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "${GRUX_LV2_BUNDLE}")
target_link_options(Grux_LV2 PRIVATE -Wl,--no-undefined
    "-Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/../source/lv2/exports.map")
set_property(TARGET Grux_LV2 APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../source/lv2/exports.map")
grux_let_the_host_bring_the_sanitizers(Grux_LV2)

# The description is written after each link of the library; the library is
# linked again whenever the writer changes (with the parameter table or the
# factory presets), so that the description never falls behind.
add_dependencies(Grux_LV2 grux_lv2_description)
set_property(TARGET Grux_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:grux_lv2_description>)

add_custom_command(TARGET Grux_LV2 POST_BUILD
    COMMAND grux_lv2_description "$<TARGET_FILE_DIR:Grux_LV2>" "$<TARGET_FILE_NAME:Grux_LV2>" "${GRUX_VERSION}"
    VERBATIM)
