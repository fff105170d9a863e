# Run as a script after the LV2 bundle's description is written:
#   cmake -DTTL=<bundle>/dsp.ttl -P FixLv2ScalePoints.cmake
#
# JUCE 7's LV2 wrapper labels the values of a stepped parameter with scale
# points at normalised positions (0, 0.5, 1) while the parameter's range is
# in its own units (mode: 0 to 2). Hosts then show "DESTROY" for the value
# that selects PUNCH. A stepped parameter with whole-number bounds has one
# scale point per whole number, so the n-th point gets minimum + n. Points
# that already sit on those numbers stay as they are, so a fixed JUCE leaves
# the file unchanged.

cmake_minimum_required(VERSION 3.22)

if(NOT EXISTS "${TTL}")
    return()
endif()

file(READ "${TTL}" text)

# CMake lists split on semicolons, which Turtle uses everywhere.
set(semicolon "<grux-semicolon>")
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "\n\n" "\n\n;" blocks "${text}")

set(fixed "")

foreach(block IN LISTS blocks)
    if(block MATCHES "lv2:scalePoint"
       AND block MATCHES "lv2:minimum (-?[0-9]+)[ \t]*${semicolon}.*lv2:maximum (-?[0-9]+)[ \t]*${semicolon}")
        set(minimum "${CMAKE_MATCH_1}")
        set(maximum "${CMAKE_MATCH_2}")
        string(REGEX MATCHALL "rdf:value [^ \t\n]+" points "${block}")
        list(LENGTH points count)
        math(EXPR span "${maximum} - ${minimum} + 1")

        if(count EQUAL span)
            set(rest "${block}")
            set(block "")
            set(value ${minimum})

            while(TRUE)
                string(FIND "${rest}" "rdf:value " start)
                if(start EQUAL -1)
                    break()
                endif()
                string(SUBSTRING "${rest}" 0 ${start} before)
                string(SUBSTRING "${rest}" ${start} -1 rest)
                string(REGEX REPLACE "^rdf:value [^ \t\n]+" "" rest "${rest}")
                string(APPEND block "${before}rdf:value ${value}")
                math(EXPR value "${value} + 1")
            endwhile()

            string(APPEND block "${rest}")
        endif()
    endif()

    string(APPEND fixed "${block}")
endforeach()

string(REPLACE "${semicolon}" ";" fixed "${fixed}")
file(READ "${TTL}" original)

if(NOT fixed STREQUAL original)
    file(WRITE "${TTL}" "${fixed}")
endif()
