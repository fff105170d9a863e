#!/usr/bin/env bash
# Checks the release files that scripts/package.sh wrote, each on a clean
# target, the way a user installs them:
#
#   tests/package/check-packages.sh DIST WINDOWS_BUILD
#
# - the files carry the version and match SHA256SUMS;
# - the .deb passes lintian, installs into an empty scratch root (dpkg
#   --root), where its VST3 and LV2 load in its own grux-host and lv2ls finds
#   the LV2 on the package's path alone, the factory presets lie where VST3
#   hosts look for every user's presets, each loading into the VST3, and the
#   LV2 lists the same presets; the user manual lies in
#   /usr/share/doc/grux/manual, whole, and man grux names it; purging it
#   leaves nothing;
# - the .tar.gz holds the same files as the .deb and the manual, the zip the
#   Windows VST3;
# - the Windows installer, in a fresh Wine prefix: its version information,
#   a silent install that puts the module into Common Files\VST3 and
#   registers the uninstaller and puts the factory presets into
#   ProgramData\VST3 Presets and the manual into the program's folder with a
#   shortcut in the Start menu, grux-host.exe loading the installed module
#   and rendering exactly what the .deb's plug-in renders on Linux (with a
#   preset too), and a silent uninstall that leaves no file and no registry
#   key.
#
# Prints PASS or FAIL for each check and a closing count; exits 1 if any failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dist="$(cd "$1" && pwd)"
windows_build="$(cd "$2" && pwd)"
wine_dir=/usr/lib/wine
# The version, the LV2 URI and the presets' folder (under the folders of
# VST3 presets) the builds state; the Windows module as built.
source "$root/scripts/artefacts.sh"
version="$(grux_artefact "$windows_build" GRUX_VERSION)"
uri="$(grux_artefact "$windows_build" GRUX_LV2_URI)"
preset_folder="$(grux_artefact "$windows_build" GRUX_PRESET_FOLDER)"
built_module="$(grux_artefact "$windows_build" GRUX_VST3_MODULE)"

installer="$dist/GRUX-$version-windows-x64-setup.exe"
vst3_zip="$dist/GRUX-$version-windows-x64-vst3.zip"
deb="$dist/grux_${version}_amd64.deb"
tarball="$dist/grux-$version-linux-x86_64.tar.gz"
host_exe="$(grux_artefact "$windows_build" GRUX_HOST)"

scratch="$(mktemp -d /tmp/grux-package-check.XXXXXX)"
export WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko downloads, and no menu entries of the desktop's for the
# Start menu's shortcuts (Wine's menu builder writes those into the home).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
    if [ -d "$WINEPREFIX" ]; then
        "$wine_dir/wineserver" -k 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

passed=0
failed=0
# Runs one check (a function) in a subshell that stops at its first failing
# command, and reports it with the time it took.
check() { # description function
    local start status
    start=$(date +%s)
    set +e
    (
        set -e
        "$2"
    ) >"$scratch/check.log" 2>&1
    status=$?
    set -e
    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        echo "PASS  $1 ($(($(date +%s) - start)) s)"
    else
        failed=$((failed + 1))
        echo "FAIL  $1 ($(($(date +%s) - start)) s)"
    fi
    sed 's/^/      /' "$scratch/check.log"
}

die() {
    echo "$*"
    exit 1
}

# Everything under a folder, one path a line, sorted.
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

# --- The files ----------------------------------------------------------------

release_files() {
    local expected
    expected="$(printf '%s\n' "$(basename "$installer")" "$(basename "$vst3_zip")" "$(basename "$deb")" \
        "$(basename "$tarball")" | LC_ALL=C sort)"
    [ "$(cd "$dist" && find . -mindepth 1 ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)" = "$expected" ] ||
        die "dist holds $(ls "$dist"), expected $expected and SHA256SUMS"
    [ "$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)" = "$expected" ] ||
        die "SHA256SUMS does not list exactly the release files"
    (cd "$dist" && sha256sum --check --strict SHA256SUMS)
    [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || die "the package's version is not $version"
}

# --- The Debian package -----------------------------------------------------

lintian_clean() {
    # Errors and warnings fail; information and pedantic notes do not.
    lintian --fail-on error,warning "$deb" | tee "$scratch/lintian.log"
    ! grep -q '^[EW]:' "$scratch/lintian.log"
}

# An empty system for dpkg: its own database and nothing else.
deb_root="$scratch/root"
make_scratch_root() {
    mkdir -p "$deb_root/var/lib/dpkg/info" "$deb_root/var/lib/dpkg/updates" "$deb_root/var/lib/dpkg/triggers"
    touch "$deb_root/var/lib/dpkg/status"
}
scratch_dpkg() { dpkg --root="$deb_root" --log=/dev/null --force-depends "$@"; }

deb_installs() {
    make_scratch_root
    listing "$deb_root" | grep -v '^\./var/lib/dpkg/' >"$scratch/root-before.txt"
    # dpkg names every dependency it cannot find in the empty root; only a
    # failure needs that said.
    scratch_dpkg --install "$deb" >"$scratch/dpkg-install.log" 2>&1 || die "$(cat "$scratch/dpkg-install.log")"
    echo "installed $(find "$deb_root/usr" -type f | wc -l) files into $deb_root"
    for path in usr/lib/vst3/GRUX.vst3/Contents/x86_64-linux/GRUX.so usr/lib/lv2/GRUX.lv2/manifest.ttl \
        usr/bin/grux usr/bin/grux-host usr/share/applications/grux.desktop \
        usr/share/icons/hicolor/256x256/apps/grux.png usr/share/man/man1/grux.1.gz \
        usr/share/man/man1/grux-host.1.gz usr/share/doc/grux/copyright usr/share/doc/grux/README.md.gz; do
        [ -f "$deb_root/$path" ] || die "the package installed no /$path"
    done
    for program in grux grux-host; do
        [ -x "$deb_root/usr/bin/$program" ] || die "/usr/bin/$program is not executable"
    done
    # Every library the programs and plug-ins link is found on this system.
    local missing
    missing="$(find "$deb_root/usr" -type f \( -perm -u+x -o -name '*.so' \) -exec ldd {} + 2>&1 | grep 'not found' || true)"
    [ -z "$missing" ] || die "unresolved libraries: $missing"
}

installed_plugins_load() {
    local facts
    for bundle in vst3/GRUX.vst3 lv2/GRUX.lv2; do
        facts="$(LV2_PATH="$deb_root/usr/lib/lv2" "$deb_root/usr/bin/grux-host" info \
            --plugin "$deb_root/usr/lib/$bundle")"
        for line in "Name: *MOLV GRUX!" "Vendor: *MOLV Audio" "Latency: *256 samples"; do
            grep -qx "$line" <<<"$facts" || die "grux-host info of $bundle lacks '$line':"$'\n'"$facts"
        done
        echo "$bundle: $(grep -E '^(Name|Version|Format):' <<<"$facts" | tr -s ' ' | paste -sd ';')"
    done
    # The version: the VST3 tells hosts; the LV2 description states it
    # (JUCE's LV2 hosting does not read it).
    grep -qx "Version: *$version" <<<"$(LV2_PATH="$deb_root/usr/lib/lv2" "$deb_root/usr/bin/grux-host" info \
        --plugin "$deb_root/usr/lib/vst3/GRUX.vst3")" || die "the installed VST3 is not version $version"
    grep -qs "doap:revision \"$version\"" "$deb_root/usr/lib/lv2/GRUX.lv2/"*.ttl ||
        die "the installed LV2's description does not give version $version"
}

# The user manual where a package put it: the folder docs/manual holds, each
# of its links and pictures resolving.
manual_is_whole() { # folder
    [ -f "$1/index.html" ] || die "no manual at $1"
    diff -r "$root/docs/manual" "$1" || die "the manual at $1 differs from docs/manual (above)"
    python3 "$root/tests/manual/check_manual.py" "$1" >"$scratch/manual-check.log" ||
        die "the manual at $1: $(cat "$scratch/manual-check.log")"
    echo "the manual at ${1#"$scratch/"}: $(find "$1" -type f | wc -l) files, every link and picture resolving"
}

installed_manual() {
    local manual=/usr/share/doc/grux/manual/index.html
    manual_is_whole "$deb_root$(dirname "$manual")"
    zcat "$deb_root/usr/share/man/man1/grux.1.gz" | grep -qF "$manual" || die "man grux does not name $manual"
}

# The names of the presets in a folder of VST3 presets, one a line, sorted.
preset_names() { (cd "$1" && find . -maxdepth 1 -name '*.vstpreset' -printf '%f\n' | sed 's/\.vstpreset$//' |
    LC_ALL=C sort); }

installed_presets_load() {
    local folder="$deb_root/usr/share/vst3/presets/$preset_folder" names lv2_names count=0
    names="$(preset_names "$folder")"
    [ "$(wc -l <<<"$names")" -ge 10 ] || die "the package installed these VST3 presets only: $names"
    while IFS= read -r name; do
        "$deb_root/usr/bin/grux-host" info --plugin "$deb_root/usr/lib/vst3/GRUX.vst3" \
            --preset "$folder/$name.vstpreset" | grep -q "^Preset: .* loads" ||
            die "the installed VST3 does not load the preset $name"
        count=$((count + 1))
    done <<<"$names"
    # The LV2's presets: the same, as lv2info lists them.
    lv2_names="$(LV2_PATH="$deb_root/usr/lib/lv2" lv2info "$uri" |
        sed -n '/^\tPresets:/,/^$/{s/^\t  *\([^ ].*\)$/\1/p}' | LC_ALL=C sort)"
    [ "$lv2_names" = "$names" ] || die "lv2info lists the LV2 presets '$lv2_names', the VST3 ones are '$names'"
    echo "$count VST3 presets in /usr/share/vst3/presets/$preset_folder, each loading into the VST3;" \
        "lv2info lists the same for the LV2"
}

lv2ls_finds_the_package() {
    local found expected
    found="$(LV2_PATH="$deb_root/usr/lib/lv2" lv2ls)"
    expected="$(printf '%s\n' "$uri" "$uri-mono")"
    [ "$found" = "$expected" ] || die "lv2ls on the package's path lists '$found', expected $uri and $uri-mono"
}

deb_purges() {
    scratch_dpkg --purge grux
    ! grep -q '^Package: grux$' "$deb_root/var/lib/dpkg/status" || die "dpkg still lists grux"
    # dpkg's own database keeps its locks and backups; nothing else may stay.
    listing "$deb_root" | grep -v '^\./var/lib/dpkg/' >"$scratch/root-after.txt"
    diff "$scratch/root-before.txt" "$scratch/root-after.txt" || die "purging left the files above"
}

# --- The archives -------------------------------------------------------------

tarball_matches_deb() {
    local deb_files="$scratch/deb-files" tar_files="$scratch/tar-files"
    mkdir -p "$deb_files" "$tar_files"
    dpkg-deb --extract "$deb" "$deb_files"
    tar -C "$tar_files" -xzf "$tarball"
    local top="$tar_files/grux-$version-linux-x86_64"
    diff -r "$deb_files/usr/lib/vst3/GRUX.vst3" "$top/GRUX.vst3"
    diff -r "$deb_files/usr/lib/lv2/GRUX.lv2" "$top/GRUX.lv2"
    diff -r "$deb_files/usr/bin" "$top/bin"
    # All but the Debian documentation folder; the archive's manual is a
    # folder of its own.
    for folder in "$deb_files/usr/share/"*; do
        [ "$(basename "$folder")" = doc ] || diff -r "$folder" "$top/share/$(basename "$folder")"
    done
    manual_is_whole "$top/manual"
    for file in README.md LICENSE INSTALL.txt; do
        [ -f "$top/$file" ] || die "the archive has no $file"
    done
    grep -q "GRUX! $version" "$top/INSTALL.txt" || die "the install note does not name version $version"
}

zip_holds_the_windows_vst3() {
    unzip -q "$vst3_zip" -d "$scratch/zip"
    diff -r "$(dirname "$(dirname "$(dirname "$built_module")")")" "$scratch/zip/GRUX.vst3"
    [ -f "$scratch/zip/LICENSE.txt" ] || die "the zip has no LICENSE.txt"
}

# --- The Windows installer ----------------------------------------------------

# The strings of a Windows file's version resource, "key=value" a line, in
# the order they are stored (UTF-16 strings of its resource section).
version_strings() {
    x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$1" "$scratch/rsrc.bin"
    strings -el "$scratch/rsrc.bin" | awk '
        /^(CompanyName|FileDescription|FileVersion|ProductName|ProductVersion|LegalCopyright)$/ { key = $0; next }
        key != "" { print key "=" $0; key = "" }'
}

installer_version_information() {
    local strings
    strings="$(version_strings "$installer")"
    echo "$strings"
    for pair in "CompanyName=MOLV Audio" "ProductName=MOLV Audio - GRUX!" "FileVersion=$version" \
        "ProductVersion=$version"; do
        grep -qx "$pair" <<<"$strings" || die "the installer's version information lacks $pair"
    done
    # ...the same as the module's.
    grep -qx "FileVersion=$version" <<<"$(version_strings "$built_module")" ||
        die "the module's version information is not $version"
}

wine() { timeout 300 "$wine_dir/wine64" "$@"; }
program_files="$WINEPREFIX/drive_c/Program Files"
installed_module="$program_files/Common Files/VST3/GRUX.vst3/Contents/x86_64-win/GRUX.vst3"
installed_presets="$WINEPREFIX/drive_c/ProgramData/VST3 Presets/$preset_folder"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MOLV Audio GRUX'
installed_manual="$program_files/MOLV Audio/GRUX/Manual"
manual_shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/MOLV Audio/MOLV GRUX! manual.lnk"

# Everything the prefix's registry holds under Software, as text in FILE.
export_registry() { # file
    wine reg export 'HKLM\Software' "$scratch/hklm.reg" /y >/dev/null
    wine reg export 'HKCU\Software' "$scratch/hkcu.reg" /y >/dev/null
    cat "$scratch/hklm.reg" "$scratch/hkcu.reg" | iconv -f UTF-16LE -t UTF-8 | tr -d '\r' >"$1"
}

windows_silent_install() {
    # A fresh prefix, with its own server started apart from the checks so
    # that it holds none of their output pipes.
    mkdir -p "$WINEPREFIX"
    "$wine_dir/wineserver" -p >/dev/null 2>&1
    wine wineboot --init >"$scratch/wineboot.log" 2>&1 || die "wineboot failed: $(cat "$scratch/wineboot.log")"
    listing "$WINEPREFIX/drive_c" >"$scratch/prefix-before.txt"

    wine "$(winepath_of "$installer")" /S
    [ -f "$installed_module" ] || die "no module at C:\\Program Files\\Common Files\\VST3\\GRUX.vst3\\Contents\\x86_64-win"
    cmp "$built_module" "$installed_module"
    [ -d "$scratch/deb-files" ] || dpkg-deb --extract "$deb" "$scratch/deb-files"
    diff -r "$scratch/deb-files/usr/share/vst3/presets/$preset_folder" "$installed_presets" ||
        die "C:\\ProgramData\\VST3 Presets\\${preset_folder//\//\\} does not hold the package's presets"
    echo "presets: $(find "$installed_presets" -name '*.vstpreset' | wc -l) in C:\\ProgramData\\VST3 Presets"
    manual_is_whole "$installed_manual"
    [ -f "$manual_shortcut" ] || die "no shortcut to the manual in the Start menu: ${manual_shortcut#"$WINEPREFIX/"}"
    # The target's path, as the shortcut stores it for Windows' ANSI programs.
    grep -qF 'C:\Program Files\MOLV Audio\GRUX\Manual\index.html' <<<"$(strings -a "$manual_shortcut")" ||
        die "the Start menu's shortcut does not open the installed manual"
    wine reg query "$uninstall_key" | tr -d '\r' | tr -s ' ' | sed 's/^ //' | tee "$scratch/key.txt"
    for value in "DisplayName REG_SZ MOLV GRUX!" "DisplayVersion REG_SZ $version" "Publisher REG_SZ MOLV Audio" \
        'UninstallString REG_SZ "C:\Program Files\MOLV Audio\GRUX\Uninstall GRUX.exe"' "EstimatedSize REG_DWORD 0x"; do
        grep -qF "$value" "$scratch/key.txt" || die "the uninstall key lacks $value"
    done
}

# The Windows name of a Linux file: Wine maps the file system to drive Z:.
winepath_of() { echo "Z:${1//\//\\}"; }

installed_module_renders_as_on_linux() {
    local vst3='C:\Program Files\Common Files\VST3\GRUX.vst3' linux_host="$scratch/deb-files/usr/bin/grux-host"
    [ -x "$linux_host" ] || dpkg-deb --extract "$deb" "$scratch/deb-files"
    wine "$(winepath_of "$host_exe")" info --plugin "$vst3" | tr -d '\r' >"$scratch/info.txt"
    grep -qx "Version: *$version" "$scratch/info.txt" || die "grux-host.exe info: $(cat "$scratch/info.txt")"
    grep -qx "Name: *MOLV GRUX!" "$scratch/info.txt" || die "grux-host.exe info: $(cat "$scratch/info.txt")"

    # Loud and quiet passages in turn, so that both directions of the
    # dynamics work; at the defaults and with every stage busy.
    sox -R -n -r 48000 -c 2 -b 24 "$scratch/input.wav" synth 3 sine 90 sine 2700 tremolo 2 100 gain -3
    # Options split into words on purpose.
    local settings=("" "--block-size 100 --set mode=DESTROY --set up=180 --set bitcrush=40 --set lowCrossover=300")
    for i in "${!settings[@]}"; do
        "$linux_host" render "$scratch/input.wav" "$scratch/linux-$i.wav" \
            --plugin "$scratch/deb-files/usr/lib/vst3/GRUX.vst3" ${settings[$i]}
        wine "$(winepath_of "$host_exe")" render "$(winepath_of "$scratch/input.wav")" \
            "$(winepath_of "$scratch/windows-$i.wav")" --plugin "$vst3" ${settings[$i]}
        cmp "$scratch/linux-$i.wav" "$scratch/windows-$i.wav" ||
            die "the render with '${settings[$i]}' differs between Windows and Linux"
        echo "identical renders, settings '${settings[$i]}': $(stat -c %s "$scratch/linux-$i.wav") bytes"
    done
    # ...and with a factory preset, loaded from where each system installed it.
    local preset
    preset="$(cd "$installed_presets" && ls ./*.vstpreset | sed -n 1p)"
    "$linux_host" render "$scratch/input.wav" "$scratch/linux-preset.wav" \
        --plugin "$scratch/deb-files/usr/lib/vst3/GRUX.vst3" \
        --preset "$scratch/deb-files/usr/share/vst3/presets/$preset_folder/$preset"
    wine "$(winepath_of "$host_exe")" render "$(winepath_of "$scratch/input.wav")" \
        "$(winepath_of "$scratch/windows-preset.wav")" --plugin "$vst3" \
        --preset "C:\\ProgramData\\VST3 Presets\\${preset_folder//\//\\}\\${preset#./}"
    cmp "$scratch/linux-preset.wav" "$scratch/windows-preset.wav" ||
        die "the render with the preset ${preset#./} differs between Windows and Linux"
    ! cmp -s "$scratch/linux-0.wav" "$scratch/linux-preset.wav" || die "the preset ${preset#./} changed nothing"
    echo "identical renders with the preset ${preset#./}"
    # The comparison means something only if the plug-in did the work: the
    # output is not silent, and the settings changed it.
    local peak
    peak="$(sox "$scratch/linux-0.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')"
    awk -v peak="$peak" 'BEGIN { exit !(peak > 0.1) }' || die "the render is (nearly) silent: peak $peak"
    ! cmp -s "$scratch/linux-0.wav" "$scratch/linux-1.wav" || die "the settings did not change the render"
    echo "peak $peak at the defaults; the settings change the output"
}

windows_silent_uninstall() {
    export_registry "$scratch/registry-installed.txt"
    grep -qi 'MOLV' "$scratch/registry-installed.txt" || die "the registry export shows no MOLV key while installed"
    wine "C:\\Program Files\\MOLV Audio\\GRUX\\Uninstall GRUX.exe" /S
    # The uninstaller runs on from a copy of itself in the user's temporary
    # folder; wait until it is done.
    for _ in $(seq 60); do
        [ -e "$program_files/MOLV Audio" ] || break
        sleep 1
    done
    sleep 2
    # That copy cannot delete itself: it asks Windows to delete it at the
    # next start, which wineboot --restart plays. The folder it was in is
    # registered for deletion before the copy, so an empty ~nsu*.tmp folder
    # stays behind in the temporary folder; nothing else may.
    wine wineboot --restart >/dev/null 2>&1
    listing "$WINEPREFIX/drive_c" | grep -v '^\./users/[^/]*/Temp/~nsu[^/]*\.tmp$' >"$scratch/prefix-after.txt"
    diff "$scratch/prefix-before.txt" "$scratch/prefix-after.txt" || die "uninstalling left the files above"
    ! wine reg query "$uninstall_key" >/dev/null 2>&1 || die "the uninstall key is still there"
    export_registry "$scratch/registry-after.txt"
    ! grep -i -e 'MOLV' -e 'GRUX' "$scratch/registry-after.txt" || die "the registry still names GRUX! (above)"
}

echo "Checking the release files of $version in $dist"
check "release files named with $version, SHA256SUMS matches" release_files
check "lintian: no errors or warnings" lintian_clean
check "the .deb installs into an empty root, every library found" deb_installs
check "the installed VST3 and LV2 load in the installed grux-host" installed_plugins_load
check "lv2ls finds the LV2 on the package's path alone" lv2ls_finds_the_package
check "the factory presets: where VST3 hosts look, loading; the LV2 lists them" installed_presets_load
check "the user manual in /usr/share/doc/grux/manual, named by man grux" installed_manual
check "purging the .deb leaves nothing" deb_purges
check "the .tar.gz holds the .deb's files, the manual and an install note" tarball_matches_deb
check "the zip holds the Windows VST3" zip_holds_the_windows_vst3
check "the installer carries version information like the module's" installer_version_information
if [ -x "$wine_dir/wine64" ] && [ -f "$host_exe" ]; then
    check "Windows: silent install into Common Files\\VST3 and ProgramData\\VST3 Presets, the manual with a Start menu shortcut, uninstall key written" \
        windows_silent_install
    check "Windows: grux-host.exe loads the installed module, renders equal the Linux .deb's" \
        installed_module_renders_as_on_linux
    check "Windows: silent uninstall leaves no file and no key" windows_silent_uninstall
else
    failed=$((failed + 1))
    echo "FAIL  Windows checks: need Wine's 64-bit loader ($wine_dir/wine64) and $host_exe"
fi

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
