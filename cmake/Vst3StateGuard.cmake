# The VST3 component's state calls, guarded where the host's bytes enter.
#
# JUCE's VST3 wrapper (7.0.5 and 8.0.8 alike) reads the trailer it appends
# to the component state (its private data, the host's bypass) before the
# plug-in sees anything, and believes the sizes in it: a damaged project
# makes it read far outside the bytes the host passed (the host crashes) or
# parse memory that is not the state's. It also reads a stream that arrives
# in pieces each piece over the last, leaving the rest of its buffer
# uninitialised. The build compiles a copy of the wrapper with two small
# changes: the trailer is split by the plug-in's own checked reader
# (source/vst3/Vst3StateTrailer.h), which refuses a damaged one so that the
# state stays as it was, and each piece of a stream is read after the last.
#
# A proxy around the module's objects could do the first without touching
# JUCE's code, but the host reaches the component through many interfaces
# (each must be wrapped for the guard to hold) and JUCE's component and
# controller find each other by casting the objects the host hands them.
# The copy is made at configure time from whichever JUCE the build uses; if
# the lines to change are not found exactly, configuring stops.

set(GRUX_VST3_WRAPPER_READ_LOOP [==[
            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
                    break;
]==])

set(GRUX_VST3_WRAPPER_READ_LOOP_GUARDED [==[
            // Each piece goes after the last; a stream that claims more than
            // it was asked for is not believed.
            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
            {
                const auto wanted = static_cast<int32> (block.getSize()) - len;

                if (state->read (addBytesToPointer (block.getData(), len), wanted, &bytesRead) != kResultOk
                     || bytesRead > wanted)
                    break;
            }
]==])

set(GRUX_VST3_WRAPPER_TRAILER [==[
        auto size = (uint64) sizeAsInt;

        // Check if this data was written with a newer JUCE version
        // and if it has the JUCE private data magic code at the end
        auto jucePrivDataIdentifierSize = std::strlen (kJucePrivateDataIdentifier);

        if ((size_t) size >= jucePrivDataIdentifierSize + sizeof (int64))
        {
            auto buffer = static_cast<const char*> (data);

            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
]==])

set(GRUX_VST3_WRAPPER_TRAILER_GUARDED [==[
        // The trailer is checked against the bytes before anything reads it;
        // a damaged one leaves the state as it was.
        const auto parts = vst3_state_trailer::split (data, sizeAsInt > 0 ? (size_t) sizeAsInt : 0);

        if (! parts.has_value())
            return;

        if (parts->privateDataSize > 0)
            setJucePrivateStateInformation (parts->privateData, static_cast<int> (parts->privateDataSize));

        if (parts->stateSize > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (parts->stateSize));
]==])

function(grux_replace_exactly_once text_var old new what)
    string(FIND "${${text_var}}" "${old}" first)
    string(FIND "${${text_var}}" "${old}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "GRUX: JUCE's VST3 wrapper (${GRUX_VST3_WRAPPER_SOURCE}) does not hold ${what} "
                            "exactly once as this build expects; its state guard (cmake/Vst3StateGuard.cmake) "
                            "needs a look for this JUCE.")
    endif()

    string(REPLACE "${old}" "${new}" replaced "${${text_var}}")
    set(${text_var} "${replaced}" PARENT_SCOPE)
endfunction()

# Compiles the guarded copy into the VST3 instead of JUCE's own wrapper.
function(grux_guard_vst3_state_calls)
    set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
    set(unit "${client}/juce_audio_plugin_client_VST3.cpp")

    # JUCE 7 keeps the wrapper in a file of its own that this unit includes.
    if(EXISTS "${client}/VST3/juce_VST3_Wrapper.cpp")
        set(GRUX_VST3_WRAPPER_SOURCE "${client}/VST3/juce_VST3_Wrapper.cpp")
    else()
        set(GRUX_VST3_WRAPPER_SOURCE "${unit}")
    endif()

    file(READ "${GRUX_VST3_WRAPPER_SOURCE}" wrapper)
    grux_replace_exactly_once(wrapper "${GRUX_VST3_WRAPPER_READ_LOOP}" "${GRUX_VST3_WRAPPER_READ_LOOP_GUARDED}"
                              "the reading of a sized stream")
    grux_replace_exactly_once(wrapper "${GRUX_VST3_WRAPPER_TRAILER}" "${GRUX_VST3_WRAPPER_TRAILER_GUARDED}"
                              "the reading of the private-data trailer")
    string(PREPEND wrapper "// A copy of ${GRUX_VST3_WRAPPER_SOURCE}, made by cmake/Vst3StateGuard.cmake.\n"
                           "#include \"vst3/Vst3StateTrailer.h\"\n")

    set(guarded "${CMAKE_BINARY_DIR}/vst3-wrapper/juce_audio_plugin_client_VST3.cpp")
    file(WRITE "${guarded}.new" "${wrapper}")
    configure_file("${guarded}.new" "${guarded}" COPYONLY) # touched only when it changes
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 "${GRUX_VST3_WRAPPER_SOURCE}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")

    # The copy's own relative includes still find JUCE's files next to the
    # original.
    get_filename_component(original_folder "${GRUX_VST3_WRAPPER_SOURCE}" DIRECTORY)
    set_source_files_properties("${guarded}" PROPERTIES INCLUDE_DIRECTORIES "${original_folder}")

    get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND sources "${unit}" at)

    if(at EQUAL -1)
        message(FATAL_ERROR "GRUX: JUCE's VST3 client target does not compile ${unit}")
    endif()

    list(REMOVE_AT sources ${at})
    list(INSERT sources ${at} "${guarded}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
