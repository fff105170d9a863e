#!/usr/bin/env bash
# Installs what is missing, builds every format, and installs the plug-in
# where hosts look for it (~/.vst3, ~/.lv2; the factory presets for VST3
# hosts in ~/.vst3/presets) with the Standalone app and the command-line host
# in ~/.local/bin, as the release archive's install.sh does. Safe to run
# again: only what changed is rebuilt, and only the files it installed are
# replaced. build/install-tree/install.sh --uninstall removes them again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"

source "$root/scripts/dependencies.sh"
source "$root/scripts/artefacts.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-}
cmake --build "$build" --target Grux_VST3 Grux_LV2 Grux_Standalone grux-host GruxPresets

# What a release's archive holds, laid out as it is there, installed by the
# archive's own installer: it keeps the list of the files it put in place and
# replaces or removes only those, so a preset the user saved beside the
# factory presets survives, and factory presets a newer build no longer has
# are deleted.
grux_load_artefacts "$build"
tree="$build/install-tree"
rm -rf "$tree"
mkdir -p "$tree/bin" "$tree/share/vst3/presets/$GRUX_PRESET_FOLDER" "$tree/share/applications" \
    "$tree/share/icons/hicolor/256x256/apps"
cp -R "$GRUX_VST3_BUNDLE" "$GRUX_LV2_BUNDLE" "$tree/"
cp "$GRUX_VST3_PRESETS/"*.vstpreset "$tree/share/vst3/presets/$GRUX_PRESET_FOLDER/"
cp "$GRUX_STANDALONE" "$tree/bin/$GRUX_PACKAGE"
cp "$GRUX_HOST" "$tree/bin/$GRUX_PACKAGE-host"
cp "$root/packaging/linux/grux.desktop" "$tree/share/applications/"
cp "$root/packaging/linux/grux.png" "$tree/share/icons/hicolor/256x256/apps/"
sed -e "s|@PACKAGE@|$GRUX_PACKAGE|g" -e "s|@PLUGIN_NAME@|$GRUX_PLUGIN_NAME|g" \
    "$root/packaging/linux/install.sh" >"$tree/install.sh"
chmod 0755 "$tree/install.sh"

echo
"$tree/install.sh"
