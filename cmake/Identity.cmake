# The identity at the top of CMakeLists.txt, handed to the code: a generated
# header, GruxIdentity.h, on the include path of whatever links grux_identity.

set(GRUX_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/GruxIdentity.h.in" "${GRUX_GENERATED_DIR}/GruxIdentity.h" @ONLY)

add_library(grux_identity INTERFACE)
target_include_directories(grux_identity INTERFACE "${GRUX_GENERATED_DIR}")
