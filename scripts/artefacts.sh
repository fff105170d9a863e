#!/usr/bin/env bash
# What a build made and where, read from the file CMake writes into every
# build folder (grux-artefacts.sh, from cmake/Artefacts.cmake): the identity
# (GRUX_VERSION, GRUX_PLUGIN_NAME, GRUX_VENDOR, GRUX_LV2_URI, ...) and the
# artefacts' paths (GRUX_VST3_BUNDLE, GRUX_VST3_MODULE, GRUX_LV2_BUNDLE,
# GRUX_STANDALONE, GRUX_HOST, GRUX_SNAPSHOT, GRUX_VST3_PRESETS). Sourced.
#
#   grux_load_artefacts BUILD     sets them all in the calling shell
#   grux_artefact BUILD NAME      prints one of them, setting nothing

grux_load_artefacts() {
    if [ ! -f "$1/grux-artefacts.sh" ]; then
        echo "$1 has no grux-artefacts.sh: configure it with CMake first" >&2
        return 1
    fi
    source "$1/grux-artefacts.sh"
}

grux_artefact() {
    (
        grux_load_artefacts "$1" || exit 1
        if [ -z "${!2:-}" ]; then
            echo "the build in $1 makes no $2" >&2
            exit 1
        fi
        printf '%s\n' "${!2}"
    )
}
