#!/usr/bin/env bash
# Installs what is missing, builds every format, and installs the plug-in
# where hosts look for it (~/.vst3, ~/.lv2; the factory presets for VST3
# hosts in ~/.vst3/presets) with the Standalone app and the command-line host
# in ~/.local/bin. Safe to run again: only what changed is rebuilt.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"

source "$root/scripts/dependencies.sh"
source "$root/scripts/artefacts.sh"
grux_install_dependencies

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-}
cmake --build "$build" --target Grux_VST3 Grux_LV2 Grux_Standalone grux-host GruxPresets

grux_load_artefacts "$build"
install_bundle() { # source destination-folder
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
}
install_bundle "$GRUX_VST3_BUNDLE" "$HOME/.vst3"
install_bundle "$GRUX_LV2_BUNDLE" "$HOME/.lv2"

# The factory presets, where VST3 hosts look for a user's presets (in the
# vendor's folder, then one named as the plug-in is); the LV2 bundle holds
# its own. Replaced as a whole, so renamed presets do not stay.
presets="$HOME/.vst3/presets/$GRUX_PRESET_FOLDER"
rm -rf "$presets"
mkdir -p "$presets"
cp "$GRUX_VST3_PRESETS/"*.vstpreset "$presets/"

bin="$HOME/.local/bin"
mkdir -p "$bin"
ln -sf "$GRUX_STANDALONE" "$bin/grux"
ln -sf "$GRUX_HOST" "$bin/grux-host"

# The packages' desktop entry and icon, the entry pointing at this build.
share="$HOME/.local/share"
mkdir -p "$share/applications" "$share/icons/hicolor/256x256/apps"
sed "s|^Exec=grux$|Exec=$bin/grux|" "$root/packaging/linux/grux.desktop" >"$share/applications/grux.desktop"
cp "$root/packaging/linux/grux.png" "$share/icons/hicolor/256x256/apps/grux.png"

echo
echo "Installed:"
echo "  VST3        $HOME/.vst3/$(basename "$GRUX_VST3_BUNDLE")"
echo "  Presets     $presets (VST3; the LV2 bundle holds its own)"
echo "  LV2         $HOME/.lv2/$(basename "$GRUX_LV2_BUNDLE")"
echo "  Standalone  $bin/grux"
echo "  Host tool   $bin/grux-host"
case ":$PATH:" in
    *":$bin:"*) ;;
    *) echo "Add $bin to your PATH to run grux and grux-host by name." ;;
esac
