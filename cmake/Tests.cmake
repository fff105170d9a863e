# One way to make a test program: GoogleTest, the tests' shared support
# folder, and its tests registered with CTest one by one.
#
#   grux_add_test_program(<name>
#       [FOLDER <folder>]           every .cpp in tests/<folder>/
#       [SOURCES <file>...]         more sources, relative to tests/
#       [MAIN GTEST|JUCE|WINDOWING] GoogleTest's own main (the default); one
#                                   with JUCE initialised (TestMain.cpp); or one
#                                   that first sets X up as a host application
#                                   does (support/WindowingTestMain.cpp)
#       [USES <library>]            a library that compiled JUCE privately
#                                   (Grux, grux_hosting), with its headers and
#                                   definitions, through grux_use_library
#       [LINKS <target>...]         anything else to link
#       [INCLUDES <folder>...]      more include folders beside tests/support
#       [DEFINITIONS <definition>...]
#       [DEPENDS <target>...]       what must be built before the tests run
#       [DISCOVER]                  register each test with CTest
#       [TEST_FILTER <filter>]      ...only those the filter lets through
#       [TIMEOUT <seconds>])        ...each with this time limit
function(grux_add_test_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "DISCOVER" "FOLDER;MAIN;USES;TEST_FILTER;TIMEOUT"
                          "SOURCES;LINKS;INCLUDES;DEFINITIONS;DEPENDS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "grux_add_test_program(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()

    set(tests "${PROJECT_SOURCE_DIR}/tests")
    set(sources "")
    foreach(source IN LISTS arg_SOURCES)
        list(APPEND sources "${tests}/${source}")
    endforeach()
    if(arg_FOLDER)
        file(GLOB folder_sources CONFIGURE_DEPENDS "${tests}/${arg_FOLDER}/*.cpp")
        list(APPEND sources ${folder_sources})
    endif()

    if(NOT arg_MAIN OR arg_MAIN STREQUAL "GTEST")
        set(gtest GTest::gtest_main)
    elseif(arg_MAIN STREQUAL "JUCE")
        list(PREPEND sources "${tests}/TestMain.cpp")
        set(gtest GTest::gtest)
    elseif(arg_MAIN STREQUAL "WINDOWING")
        list(PREPEND sources "${tests}/support/WindowingTestMain.cpp" "${tests}/support/XlibHostSetup.cpp")
        set(gtest GTest::gtest)
    else()
        message(FATAL_ERROR "grux_add_test_program(${name}): MAIN is GTEST, JUCE or WINDOWING, not ${arg_MAIN}")
    endif()

    add_executable(${name} ${sources})
    if(arg_USES)
        grux_use_library(${name} ${arg_USES})
    endif()
    target_include_directories(${name} PRIVATE "${tests}/support" ${arg_INCLUDES})
    target_link_libraries(${name} PRIVATE grux_identity ${arg_LINKS} ${gtest})
    if(arg_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    endif()
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()

    if(arg_DISCOVER)
        set(discovery DISCOVERY_TIMEOUT 120)
        if(arg_TEST_FILTER)
            list(APPEND discovery TEST_FILTER "${arg_TEST_FILTER}")
        endif()
        if(arg_TIMEOUT)
            list(APPEND discovery PROPERTIES TIMEOUT ${arg_TIMEOUT})
        endif()
        gtest_discover_tests(${name} ${discovery})
    endif()
endfunction()
