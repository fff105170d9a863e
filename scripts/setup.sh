#!/usr/bin/env bash
# Installs what is missing, builds every format, and installs the plug-in
# where hosts look for it (~/.vst3, ~/.lv2; the factory presets for VST3
# hosts in ~/.vst3/presets) with the Standalone app and the command-line host
# in ~/.local/bin, as the release archive's install.sh does. Safe to run
# again: only what changed is rebuilt, and only the files it installed are
# replaced. packaging/linux/install.sh --uninstall removes them again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"

source "$root/scripts/dependencies.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-}
cmake --build "$build" --target Grux_VST3 Grux_LV2 Grux_Standalone grux-host GruxPresets

# What a release's archive holds, laid out as it is there, installed by the
# archive's own installer: it keeps the list of the files it put in place and
# replaces or removes only those, so a preset the user saved beside the
# factory presets survives, and factory presets a newer build no longer has
# are deleted.
artefacts="$build/Grux_artefacts/Release"
tree="$build/install-tree"
preset_folder="MOLV Audio/MOLV GRUX!"
rm -rf "$tree"
mkdir -p "$tree/bin" "$tree/share/vst3/presets/$preset_folder" "$tree/share/applications" \
    "$tree/share/icons/hicolor/256x256/apps"
cp -R "$artefacts/VST3/GRUX.vst3" "$artefacts/LV2/GRUX.lv2" "$tree/"
cp "$build/factory-presets/"*.vstpreset "$tree/share/vst3/presets/$preset_folder/"
cp "$artefacts/Standalone/GRUX" "$tree/bin/grux"
cp "$build/tools/grux-host" "$tree/bin/grux-host"
cp "$root/packaging/linux/grux.desktop" "$tree/share/applications/"
cp "$root/packaging/linux/grux.png" "$tree/share/icons/hicolor/256x256/apps/"

echo
"$root/packaging/linux/install.sh" --from "$tree"
