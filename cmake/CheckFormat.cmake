# Fails when any C++ file of the project differs from what clang-format makes of it.
file(GLOB_RECURSE files
    "${ROOT}/source/*.h" "${ROOT}/source/*.cpp"
    "${ROOT}/tools/*.h" "${ROOT}/tools/*.cpp"
    "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
    "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "These files need clang-format:\n${errors}")
endif()
