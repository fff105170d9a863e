# Run as a script after the LV2 bundle's description is written:
#   cmake -DTTL=<bundle>/dsp.ttl [-DPLUGIN_CLASS=CompressorPlugin]
#         [-DUNITS=id=unit,...] [-DLOGARITHMIC=id,...] [-DINTEGER=id,...]
#         -P FixLv2Description.cmake
#
# Corrects and completes what JUCE's LV2 wrapper writes about the plug-in:
#
# - Scale points. JUCE 7 labels the values of a stepped parameter at
#   normalised positions (0, 0.5, 1) while the parameter's range is in its own
#   units (mode: 0 to 2), so hosts showed "DESTROY" for the value that selects
#   PUNCH. A stepped parameter with whole-number bounds has one scale point
#   per whole number, so the n-th point gets minimum + n.
# - Empty maintainer addresses. An empty web address or e-mail is written as
#   <>, which a host resolves to the description file itself.
# - The plug-in class (PLUGIN_CLASS), so hosts file the plug-in by kind.
# - Units (UNITS: parameter ID = unit of the LV2 units vocabulary: pc, db, hz).
# - Logarithmic parameters (LOGARITHMIC), which hosts map to their controls'
#   travel logarithmically.
# - Whole-number parameters (INTEGER), described as integers so hosts step
#   through their values.
#
# Every change checks first, so a fixed JUCE or a second run leaves the file
# as it is.

cmake_minimum_required(VERSION 3.22)

if(NOT EXISTS "${TTL}")
    return()
endif()

foreach(list_name IN ITEMS UNITS LOGARITHMIC INTEGER)
    string(REPLACE "," ";" ${list_name} "${${list_name}}")
endforeach()

file(READ "${TTL}" original)

# CMake lists split on semicolons, which Turtle uses everywhere.
set(semicolon "<grux-semicolon>")
string(REPLACE ";" "${semicolon}" text "${original}")
string(REPLACE "\n\n" "\n\n;" blocks "${text}")

# Renumbers the scale points of a stepped parameter from its minimum.
function(fix_scale_points block_variable)
    set(block "${${block_variable}}")

    if(NOT block MATCHES "lv2:scalePoint"
       OR NOT block MATCHES "lv2:minimum (-?[0-9]+)[ \t]*${semicolon}.*lv2:maximum (-?[0-9]+)[ \t]*${semicolon}")
        return()
    endif()

    set(minimum "${CMAKE_MATCH_1}")
    set(maximum "${CMAKE_MATCH_2}")
    string(REGEX MATCHALL "rdf:value [^ \t\n]+" points "${block}")
    list(LENGTH points count)
    math(EXPR span "${maximum} - ${minimum} + 1")

    if(NOT count EQUAL span)
        return()
    endif()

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
    set(${block_variable} "${block}" PARENT_SCOPE)
endfunction()

# Adds a statement to a parameter's block, after its range.
function(add_to_parameter block_variable statement)
    set(block "${${block_variable}}")

    if(NOT block MATCHES "${statement}")
        string(REGEX REPLACE "(\trdfs:range [^\n]*\n)" "\\1\t${statement} ${semicolon}\n" block "${block}")
    endif()

    set(${block_variable} "${block}" PARENT_SCOPE)
endfunction()

# Describes a parameter's values as whole numbers.
function(make_integer block_variable)
    set(block "${${block_variable}}")
    string(REPLACE "rdfs:range atom:Float" "rdfs:range atom:Int" block "${block}")

    if(NOT block MATCHES "lv2:integer")
        if(block MATCHES "\tlv2:portProperty ")
            string(REPLACE "\tlv2:portProperty " "\tlv2:portProperty lv2:integer , " block "${block}")
        else()
            string(REGEX REPLACE "(\trdfs:range [^\n]*\n)" "\\1\tlv2:portProperty lv2:integer ${semicolon}\n"
                   block "${block}")
        endif()
    endif()

    set(${block_variable} "${block}" PARENT_SCOPE)
endfunction()

set(fixed "")

foreach(block IN LISTS blocks)
    fix_scale_points(block)

    if(block MATCHES "^plug:([A-Za-z0-9_]+)\n\ta lv2:Parameter")
        set(id "${CMAKE_MATCH_1}")

        foreach(entry IN LISTS UNITS)
            if(entry MATCHES "^${id}=(.+)$")
                add_to_parameter(block "units:unit units:${CMAKE_MATCH_1}")
            endif()
        endforeach()

        if(id IN_LIST LOGARITHMIC)
            add_to_parameter(block "lv2:portProperty pprop:logarithmic")
        endif()

        if(id IN_LIST INTEGER)
            make_integer(block)
        endif()
    endif()

    if(block MATCHES "^<[^>]+>\n" AND block MATCHES "\ta lv2:Plugin ${semicolon}")
        if(PLUGIN_CLASS AND NOT block MATCHES "lv2:${PLUGIN_CLASS}")
            string(REPLACE "\ta lv2:Plugin ${semicolon}" "\ta lv2:Plugin , lv2:${PLUGIN_CLASS} ${semicolon}"
                   block "${block}")
        endif()

        string(REGEX REPLACE "\t+foaf:(homepage|mbox) <> ${semicolon}\n" "" block "${block}")
    endif()

    string(APPEND fixed "${block}")
endforeach()

string(REPLACE "${semicolon}" ";" fixed "${fixed}")

if(NOT fixed STREQUAL original)
    file(WRITE "${TTL}" "${fixed}")
endif()
