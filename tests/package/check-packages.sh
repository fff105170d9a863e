#!/usr/bin/env bash
# Checks the release files that scripts/package.sh wrote, each on a clean
# target, the way a user installs them:
#
#   tests/package/check-packages.sh DIST WINDOWS_BUILD
#
# - the files carry the version and match SHA256SUMS; no binary holds a
#   path of the machine that built it;
# - the .deb passes lintian, without hardening tags, and each of its
#   programs and libraries has Debian's hardening; it installs into an empty
#   scratch root (dpkg --root), where its VST3 and LV2 load in its own
#   grux-host and lv2ls finds the LV2 on the package's path alone, the
#   factory presets lie where VST3 hosts look for every user's presets, each
#   loading into the VST3, and the LV2 lists the same presets; the user
#   manual lies in /usr/share/doc/grux/manual, whole, and man grux names it;
#   purging it leaves nothing;
# - the .tar.gz holds the same files as the .deb and the manual, the zip the
#   Windows VST3;
# - the .deb's grux-host renders test signals here, the references every
#   other system must match byte for byte;
# - on clean Debian 12 and 13 systems (debootstrap chroots from this
#   machine's Debian mirror, tests/package/debian-chroot.sh): the tarball,
#   with the Debian packages its install note names, installed by its
#   install.sh for a user, found by URI in ~/.lv2 alone, rendering the
#   references, and an install again and an uninstall that keep a preset
#   the user saved and delete a withdrawn factory one; then the .deb
#   installed by apt from Debian's own packages over an older version,
#   rendering the references, a bundle path winning over the installed copy,
#   and a reinstall and a removal that keep the user's preset;
# - the arm64 .deb and .tar.gz the same way (lintian, hardening, the
#   archive's files) and on a clean multiarch Debian 12 (amd64 with arm64
#   added), its programs run under QEMU, rendering the same references;
# - the Windows installer, in a fresh Wine prefix: its version information
#   and icon; an older version's installer, a preset the user saves, then a
#   silent update and a reinstall that keep it and delete the withdrawn
#   factory preset, with the module in Common Files\VST3, the factory
#   presets in ProgramData\VST3 Presets, the manual in the program's folder
#   with a shortcut in the Start menu, and the uninstall key (with its
#   icon); grux-host.exe loading the installed module and rendering the
#   references (with a preset too); and a silent uninstall that leaves the
#   user's preset and nothing else, and no registry key.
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
plugin_name="$(grux_artefact "$windows_build" GRUX_PLUGIN_NAME)"
built_module="$(grux_artefact "$windows_build" GRUX_VST3_MODULE)"

installer="$dist/GRUX-$version-windows-x64-setup.exe"
vst3_zip="$dist/GRUX-$version-windows-x64-vst3.zip"
deb="$dist/grux_${version}_amd64.deb"
tarball="$dist/grux-$version-linux-x86_64.tar.gz"
arm_deb="$dist/grux_${version}_arm64.deb"
arm_tarball="$dist/grux-$version-linux-aarch64.tar.gz"
# Which processor's release the checks below look at: the amd64 one, unless
# as_arm64 (further down) runs them.
machine=x86_64 tools="" package_suffix=""
emulator=()
host_exe="$(grux_artefact "$windows_build" GRUX_HOST)"

scratch="$(mktemp -d /tmp/grux-package-check.XXXXXX)"
export WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko downloads, and no menu entries of the desktop's for the
# Start menu's shortcuts (Wine's menu builder writes those into the home).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Clean Debian systems, made in the background while the first checks run.
source "$root/tests/package/debian-chroot.sh"
suites=(bookworm trixie)
declare -A release_name=([bookworm]="Debian 12 (bookworm)" [trixie]="Debian 13 (trixie)")
declare -A chroot_job=()
chroots_missing="$(grux_chroot_missing | paste -sd ',' | sed 's/,/, /g')"
if [ -z "$chroots_missing" ]; then
    for suite in "${suites[@]}"; do
        (grux_chroot_create "$scratch/$suite" "$suite" && touch "$scratch/$suite.ready" ||
            touch "$scratch/$suite.failed") >"$scratch/$suite-create.log" 2>&1 &
        chroot_job[$suite]=$!
    done
    # ...and one for the arm64 release, with QEMU to run its programs.
    (grux_chroot_create "$scratch/bookworm-arm64" bookworm arm64 &&
        cp "$(command -v qemu-aarch64-static)" "$scratch/bookworm-arm64/usr/local/bin/" &&
        touch "$scratch/bookworm-arm64.ready" || touch "$scratch/bookworm-arm64.failed") \
        >"$scratch/bookworm-arm64-create.log" 2>&1 &
    chroot_job[bookworm-arm64]=$!
fi

cleanup() {
    local job
    for job in "${chroot_job[@]}"; do
        wait "$job" 2>/dev/null || true
    done
    if [ -d "$WINEPREFIX" ]; then
        "$wine_dir/wineserver" -k 2>/dev/null || true
    fi
    rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

source "$root/tests/support/check-steps.sh"

# Everything under a folder, one path a line, sorted.
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

# --- The files ----------------------------------------------------------------

release_files() {
    local expected
    expected="$(printf '%s\n' "$(basename "$installer")" "$(basename "$vst3_zip")" "$(basename "$deb")" \
        "$(basename "$tarball")" "$(basename "$arm_deb")" "$(basename "$arm_tarball")" | LC_ALL=C sort)"
    [ "$(cd "$dist" && find . -mindepth 1 ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)" = "$expected" ] ||
        die "dist holds $(ls "$dist"), expected $expected and SHA256SUMS"
    [ "$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)" = "$expected" ] ||
        die "SHA256SUMS does not list exactly the release files"
    (cd "$dist" && sha256sum --check --strict SHA256SUMS)
    for package in "$deb" "$arm_deb"; do
        [ "$(dpkg-deb --field "$package" Version)" = "$version" ] || die "$(basename "$package") is not version $version"
    done
    [ "$(dpkg-deb --field "$arm_deb" Architecture)" = arm64 ] || die "$(basename "$arm_deb") is not for arm64"
}

# No binary of the release holds a path of the machine that built it (a
# released grux-host that looked for a plug-in in its build folder would
# load whatever another user put there): neither this source tree nor the
# build folders, nor any absolute path into a CMake build.
no_build_paths() {
    local files="$scratch/path-files" binary found count=0
    mkdir -p "$files/deb" "$files/zip" "$files/tar"
    dpkg-deb --extract "$deb" "$files/deb"
    dpkg-deb --extract "$arm_deb" "$files/deb-arm64"
    unzip -q "$vst3_zip" -d "$files/zip"
    tar -C "$files/tar" -xzf "$tarball"
    tar -C "$files/tar" -xzf "$arm_tarball"
    while IFS= read -r -d '' binary; do
        case "$(head -c 4 "$binary" | od -An -c | tr -d ' ')" in
            177ELF | MZ*) ;;
            *) continue ;;
        esac
        found="$( (strings -a "$binary" && strings -a -el "$binary") |
            grep -F -e "$root" -e "$windows_build" -e "$dist" || true)"
        found+="$( (strings -a "$binary" && strings -a -el "$binary") |
            grep -E '^/.*/(Grux_artefacts|CMakeFiles)/' || true)"
        [ -z "$found" ] || die "${binary#"$files"} holds build paths: $found"
        count=$((count + 1))
    done < <(find "$files" -type f -print0)
    echo "$count binaries (the .debs', the archives', the Windows module) hold no build path"
}

# --- The Debian package -----------------------------------------------------

lintian_clean() {
    # Errors and warnings fail, and so does any hardening tag (information
    # only); other information and pedantic notes do not.
    lintian --pedantic -I --fail-on error,warning "$deb" | tee "$scratch/lintian.log"
    ! grep -q '^[EW]:' "$scratch/lintian.log"
    ! grep 'hardening' "$scratch/lintian.log" || die "lintian names missing hardening (above)"
}

# Each program and library of the package as Debian hardens them: full
# RELRO (a read-only relocation segment, bound at start-up), a stack
# protector, fortified C library calls, and programs position-independent.
deb_binaries_hardened() {
    local files="$scratch/hardening-files" elf dynamic imports
    dpkg-deb --extract "$deb" "$files"
    while IFS= read -r -d '' elf; do
        [ "$(head -c 4 "$elf" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
        dynamic="$(readelf -d "$elf")"
        readelf -lW "$elf" | grep -q GNU_RELRO || die "${elf#"$files"}: no RELRO segment"
        grep -q 'BIND_NOW\|Flags:.* NOW' <<<"$dynamic" || die "${elf#"$files"}: not bound at start-up (-z now)"
        imports="$("${tools}nm" -D --undefined-only "$elf")"
        grep -q ' __stack_chk_fail' <<<"$imports" || die "${elf#"$files"}: no stack protector"
        grep -q ' __[a-z_]*_chk' <<<"$imports" || die "${elf#"$files"}: no fortified C library calls"
        if [[ "$elf" == */bin/* ]]; then
            grep -q 'Flags:.* PIE' <<<"$dynamic" || die "${elf#"$files"}: a program not built position-independent"
        fi
        echo "hardened: ${elf#"$files"}"
    done < <(find "$files" -type f -print0 | LC_ALL=C sort -z)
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
    # docs/manual as it is, but for the version the page names: this build's.
    local expected="$scratch/expected-manual"
    rm -rf "$expected" && cp -R "$root/docs/manual" "$expected"
    python3 "$root/tools/manual/version.py" "$version" "$expected/index.html"
    diff -r "$expected" "$1" || die "the manual at $1 differs from docs/manual with version $version (above)"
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
    local deb_files="$scratch/files-$(basename "$deb")" tar_files="$scratch/files-$(basename "$tarball")"
    mkdir -p "$deb_files" "$tar_files"
    dpkg-deb --extract "$deb" "$deb_files"
    tar -C "$tar_files" -xzf "$tarball"
    local top="$tar_files/grux-$version-linux-$machine"
    diff -r "$deb_files/usr/lib/vst3/GRUX.vst3" "$top/GRUX.vst3"
    diff -r "$deb_files/usr/lib/lv2/GRUX.lv2" "$top/GRUX.lv2"
    diff -r "$deb_files/usr/bin" "$top/bin"
    # All but the Debian documentation folder; the archive's manual is a
    # folder of its own.
    for folder in "$deb_files/usr/share/"*; do
        [ "$(basename "$folder")" = doc ] || diff -r "$folder" "$top/share/$(basename "$folder")"
    done
    manual_is_whole "$top/manual"
    for file in README.md LICENSE INSTALL.txt install.sh; do
        [ -f "$top/$file" ] || die "the archive has no $file"
    done
    grep -q "$plugin_name $version" "$top/INSTALL.txt" || die "the install note does not name version $version"
    [ -x "$top/install.sh" ] && ! grep -q "@[A-Z_]\+@" "$top/install.sh" "$top/INSTALL.txt" ||
        die "install.sh is not executable or it or the install note holds a placeholder"
}

zip_holds_the_windows_vst3() {
    unzip -q "$vst3_zip" -d "$scratch/zip"
    diff -r "$(dirname "$(dirname "$(dirname "$built_module")")")" "$scratch/zip/GRUX.vst3"
    [ -f "$scratch/zip/LICENSE.txt" ] || die "the zip has no LICENSE.txt"
}

# --- Reference renders --------------------------------------------------------

# Loud and quiet passages in turn, so that both directions of the dynamics
# work; at the defaults and with every stage busy (options split into words
# on purpose); and with the first factory preset.
settings=("" "--block-size 100 --set mode=DESTROY --set up=180 --set bitcrush=40 --set lowCrossover=300")
references="$scratch/references"
first_preset() { (cd "$scratch/deb-files/usr/share/vst3/presets/$preset_folder" && ls ./*.vstpreset | sed -n '1s|^\./||p'); }

make_references() {
    local files="$scratch/deb-files" i preset
    [ -d "$files" ] || dpkg-deb --extract "$deb" "$files"
    mkdir -p "$references"
    sox -R -n -r 48000 -c 2 -b 24 "$scratch/input.wav" synth 3 sine 90 sine 2700 tremolo 2 100 gain -3
    for i in "${!settings[@]}"; do
        for format in vst3/GRUX.vst3 lv2/GRUX.lv2; do
            "$files/usr/bin/grux-host" render "$scratch/input.wav" "$references/${format%%/*}-$i.wav" \
                --plugin "$files/usr/lib/$format" ${settings[$i]} >/dev/null
        done
        cmp "$references/vst3-$i.wav" "$references/lv2-$i.wav" ||
            die "the VST3 and the LV2 render '${settings[$i]}' differently"
    done
    preset="$(first_preset)"
    "$files/usr/bin/grux-host" render "$scratch/input.wav" "$references/vst3-preset.wav" \
        --plugin "$files/usr/lib/vst3/GRUX.vst3" --preset "$files/usr/share/vst3/presets/$preset_folder/$preset" \
        >/dev/null
    # A comparison means something only if the plug-in did the work: the
    # output is not silent, and the settings and the preset change it.
    local peak
    peak="$(sox "$references/vst3-0.wav" -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')"
    awk -v peak="$peak" 'BEGIN { exit !(peak > 0.1) }' || die "the render is (nearly) silent: peak $peak"
    ! cmp -s "$references/vst3-0.wav" "$references/vst3-1.wav" || die "the settings did not change the render"
    ! cmp -s "$references/vst3-0.wav" "$references/vst3-preset.wav" || die "the preset $preset changed nothing"
    echo "peak $peak at the defaults; the settings and the preset $preset change the output;" \
        "the LV2 renders the VST3's bytes"
}

# --- Clean Debian systems -----------------------------------------------------

# Waits for a chroot made in the background; stops the check if there is none.
chroot_ready() { # suite
    [ -z "$chroots_missing" ] || die "a clean Debian system needs $chroots_missing"
    for _ in $(seq 600); do
        [ ! -e "$scratch/$1.ready" ] || return 0
        [ ! -e "$scratch/$1.failed" ] || die "no clean $1 system: $(cat "$scratch/$1-create.log")"
        sleep 1
    done
    die "the clean $1 system was not ready after 10 minutes"
}

in_chroot() { grux_chroot_run "$dir" "$@"; }

# Every library that the programs and plug-ins below a folder of the chroot
# link is found there (for arm64, as its own loader lists them under QEMU).
libraries_found() { # folder...
    local missing lister=ldd
    [ ${#emulator[@]} -eq 0 ] || lister="${emulator[*]} /lib/ld-linux-aarch64.so.1 --list"
    missing="$(in_chroot sh -c 'lister="$1"; shift
        find "$@" -type f \( -perm -u+x -o -name "*.so" \) | while read -r file; do $lister "$file"; done 2>&1' \
        sh "$lister" "$@" | grep 'not found' || true)"
    [ -z "$missing" ] || die "unresolved libraries: $missing"
}

# Renders the test signal inside the chroot with a grux-host there, and
# compares with a reference. Arguments after the names go to grux-host.
renders_as_reference() { # program reference-name [option...]
    local program="$1" name="$2"
    shift 2
    cp "$scratch/input.wav" "$dir/tmp/input.wav"
    in_chroot "${emulator[@]}" "$program" render /tmp/input.wav "/tmp/$name.wav" "$@" >/dev/null
    cmp "$dir/tmp/$name.wav" "$references/$name.wav" || die "$program $* renders differently from this machine"
}

# A preset the user saved beside the factory presets: a real preset, under
# a name of the user's.
user_preset="My Own Sound.vstpreset"
save_user_preset() { # folder (inside the chroot)
    cp "$scratch/deb-files/usr/share/vst3/presets/$preset_folder/$(first_preset)" "$dir$1/$user_preset"
}

tarball_on_debian() { # suite
    dir="$scratch/$1"
    chroot_ready "$1"
    local top="grux-$version-linux-$machine" packages presets="/root/.vst3/presets/$preset_folder"
    tar -C "$dir/root" -xzf "$tarball"
    (cd "$dir/root" && find . -type f | LC_ALL=C sort) >"$scratch/$1-home-before.txt"
    # The Debian packages the install note names, and nothing else.
    packages="$(sed -n 's/^ *apt install //p' "$dir/root/$top/INSTALL.txt")"
    # ...for arm64 in a multiarch system: the arm64 ones.
    [ -z "$package_suffix" ] || packages="$(xargs -n 1 <<<"$packages" | sed "s/\$/$package_suffix/" | xargs)"
    [ -n "$packages" ] || die "the install note names no Debian packages"
    # shellcheck disable=SC2086 # one package a word
    grux_chroot_install "$dir" $packages >"$scratch/$1-apt.log" 2>&1 || die "$(tail -n 20 "$scratch/$1-apt.log")"
    in_chroot "/root/$top/install.sh" >/dev/null
    libraries_found /root/.local/bin /root/.vst3 /root/.lv2
    # The LV2 in ~/.lv2 alone, found by its URI; the VST3 in ~/.vst3, found
    # with no plug-in named.
    in_chroot "${emulator[@]}" /root/.local/bin/grux-host info --plugin "$uri" | grep -qx "Name: *$plugin_name" ||
        die "grux-host info --plugin $uri does not find the LV2 in ~/.lv2"
    for i in "${!settings[@]}"; do
        renders_as_reference /root/.local/bin/grux-host "vst3-$i" ${settings[$i]}
        renders_as_reference /root/.local/bin/grux-host "lv2-$i" --plugin "$uri" ${settings[$i]}
    done
    echo "$packages: installed with apt; install.sh for the user; renders equal this machine's"

    # Installing again, over an install that had a factory preset this one
    # has not, keeps the user's preset and deletes the withdrawn one.
    save_user_preset "$presets"
    cp "$dir$presets/$user_preset" "$dir$presets/Withdrawn Factory Preset.vstpreset"
    echo "$presets/Withdrawn Factory Preset.vstpreset" >>"$dir/root/.local/share/grux/installed-files"
    in_chroot "/root/$top/install.sh" >/dev/null
    [ -f "$dir$presets/$user_preset" ] || die "installing again lost the user's preset"
    [ ! -e "$dir$presets/Withdrawn Factory Preset.vstpreset" ] || die "a withdrawn factory preset stayed"
    in_chroot "/root/$top/install.sh" --uninstall >/dev/null
    (cd "$dir/root" && find . -type f | grep -v "^\./$top/" | LC_ALL=C sort) >"$scratch/$1-home-after.txt"
    local added
    added="$(LC_ALL=C comm -13 "$scratch/$1-home-before.txt" "$scratch/$1-home-after.txt")"
    [ "$added" = "./${presets#/root/}/$user_preset" ] ||
        die "after uninstalling, ~ holds more than the user's preset: $added"
    echo "installing again and uninstalling kept the user's preset, deleted the withdrawn one and left nothing else"
}

# The package as an older version had it: one more factory preset.
older_deb() {
    local tree="$scratch/older-$(basename "$deb" .deb)" older="$scratch/older-$(basename "$deb")"
    [ ! -f "$older" ] || return 0
    dpkg-deb -R "$deb" "$tree"
    sed -i 's/^Version: .*/Version: 0.9.0/' "$tree/DEBIAN/control"
    cp "$scratch/deb-files/usr/share/vst3/presets/$preset_folder/$(first_preset)" \
        "$tree/usr/share/vst3/presets/$preset_folder/Withdrawn Factory Preset.vstpreset"
    (cd "$tree" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
    dpkg-deb --root-owner-group -Zgzip -z1 --build "$tree" "$older" >/dev/null
}

deb_on_debian() { # suite
    dir="$scratch/$1"
    chroot_ready "$1"
    local presets="/usr/share/vst3/presets/$preset_folder" package_files
    older_deb
    grux_chroot_install "$dir" "$scratch/older-$(basename "$deb")" >"$scratch/$1-apt.log" 2>&1 || die "$(tail -n 20 "$scratch/$1-apt.log")"
    save_user_preset "$presets"
    # The update, from Debian's own packages.
    grux_chroot_install "$dir" "$deb" >"$scratch/$1-apt.log" 2>&1 || die "$(tail -n 20 "$scratch/$1-apt.log")"
    [ "$(in_chroot dpkg-query -W -f '${Version}' grux)" = "$version" ] || die "apt did not update to $version"
    [ -f "$dir$presets/$user_preset" ] || die "the update lost the user's preset"
    [ ! -e "$dir$presets/Withdrawn Factory Preset.vstpreset" ] || die "the update kept a withdrawn factory preset"
    libraries_found /usr/bin/grux /usr/bin/grux-host /usr/lib/vst3/GRUX.vst3 /usr/lib/lv2/GRUX.lv2
    # The installed VST3, found with no plug-in named; the LV2 by its URI.
    for i in "${!settings[@]}"; do
        renders_as_reference /usr/bin/grux-host "vst3-$i" ${settings[$i]}
        renders_as_reference /usr/bin/grux-host "lv2-$i" --plugin "$uri" ${settings[$i]}
    done
    renders_as_reference /usr/bin/grux-host vst3-preset --preset "$presets/$(first_preset)"
    echo "updated from 0.9.0 with apt; renders equal this machine's"

    # A bundle named by its path wins over the installed copy.
    mkdir -p "$dir/root/other"
    cp -R "$dir/usr/lib/lv2/GRUX.lv2" "$dir/root/other/"
    sed -i "s/\"$plugin_name\"/\"OTHER COPY\"/" "$dir/root/other/GRUX.lv2/"*.ttl
    in_chroot "${emulator[@]}" /usr/bin/grux-host info --plugin /root/other/GRUX.lv2 | grep -qx "Name: *OTHER COPY" ||
        die "the installed LV2 shadows the bundle named by its path"
    in_chroot "${emulator[@]}" /usr/bin/grux-host info --plugin "$uri" | grep -qx "Name: *$plugin_name" ||
        die "the URI does not find the installed LV2"
    echo "a bundle's path wins over the installed copy; the URI finds the installed one"

    in_chroot apt-get install -y -q --reinstall "/tmp/debs/$(basename "$deb")" >"$scratch/$1-apt.log" 2>&1 ||
        die "$(tail -n 20 "$scratch/$1-apt.log")"
    [ -f "$dir$presets/$user_preset" ] || die "reinstalling lost the user's preset"
    package_files="$(in_chroot dpkg-query -L grux)"
    in_chroot apt-get remove -y -q grux >"$scratch/$1-apt.log" 2>&1 || die "$(tail -n 20 "$scratch/$1-apt.log")"
    [ -f "$dir$presets/$user_preset" ] || die "removing the package lost the user's preset"
    while IFS= read -r file; do
        [ ! -e "$dir$file" ] || [ -d "$dir$file" ] || die "removing the package left $file"
    done <<<"$package_files"
    echo "reinstalling and removing kept the user's preset; removing left none of the package's files"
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
    carries_our_icon "$installer" || die "the installer does not carry the product's icon"
    echo "the installer carries the product's icon, every size of it"
}

# Whether a Windows program's resources hold every image of the product's
# icon (packaging/windows/grux.ico), not the installer tool's own.
carries_our_icon() { # program
    x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$1" "$scratch/icon-rsrc.bin"
    /usr/bin/python3 - "$root/packaging/windows/grux.ico" "$scratch/icon-rsrc.bin" <<'PYTHON'
import struct
import sys

icon = open(sys.argv[1], "rb").read()
resources = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<H", icon, 4)[0]
entries = [struct.unpack_from("<II", icon, 6 + 16 * i + 8) for i in range(count)]
sys.exit(0 if all(icon[offset:offset + size] in resources for size, offset in entries) else 1)
PYTHON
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

# The presets as the .deb has them, and the user's, one name a line.
expected_presets() {
    (preset_names "$scratch/deb-files/usr/share/vst3/presets/$preset_folder" && echo "${user_preset%.vstpreset}") |
        LC_ALL=C sort
}

windows_update_keeps_the_users_preset() {
    # A fresh prefix, with its own server started apart from the checks so
    # that it holds none of their output pipes.
    mkdir -p "$WINEPREFIX"
    "$wine_dir/wineserver" -p >/dev/null 2>&1
    wine wineboot --init >"$scratch/wineboot.log" 2>&1 || die "wineboot failed: $(cat "$scratch/wineboot.log")"
    listing "$WINEPREFIX/drive_c" >"$scratch/prefix-before.txt"

    # An older version's installer, made as package.sh makes the release's,
    # with one factory preset more.
    local older="$scratch/older-windows" presets_name
    presets_name="$(basename "$preset_folder")"
    mkdir -p "$older/payload/$presets_name"
    unzip -q "$vst3_zip" -d "$older"
    mv "$older/GRUX.vst3" "$older/payload/"
    cp "$scratch/deb-files/usr/share/vst3/presets/$preset_folder/"*.vstpreset "$older/payload/$presets_name/"
    cp "$older/payload/$presets_name/$(first_preset)" "$older/payload/$presets_name/Withdrawn Factory Preset.vstpreset"
    "$root/packaging/windows/make-installer.sh" "$windows_build" "$older/payload" "$older/LICENSE.txt" \
        "$older/GRUX-0.9.0-windows-x64-setup.exe" 0.9.0
    wine "$(winepath_of "$older/GRUX-0.9.0-windows-x64-setup.exe")" /S
    [ -f "$installed_presets/Withdrawn Factory Preset.vstpreset" ] || die "the older installer installed no presets"
    cp "$scratch/deb-files/usr/share/vst3/presets/$preset_folder/$(first_preset)" "$installed_presets/$user_preset"

    # The update, then a reinstall.
    for run in update reinstall; do
        wine "$(winepath_of "$installer")" /S
        [ -f "$installed_module" ] || die "no module at C:\\Program Files\\Common Files\\VST3\\GRUX.vst3\\Contents\\x86_64-win"
        cmp "$built_module" "$installed_module"
        [ "$(preset_names "$installed_presets")" = "$(expected_presets)" ] ||
            die "after the $run, C:\\ProgramData\\VST3 Presets holds $(preset_names "$installed_presets" | paste -sd ,)"
        cmp "$installed_presets/$user_preset" "$scratch/deb-files/usr/share/vst3/presets/$preset_folder/$(first_preset)" ||
            die "the $run changed the user's preset"
    done
    echo "presets: $(find "$installed_presets" -name '*.vstpreset' | wc -l) in C:\\ProgramData\\VST3 Presets, the user's kept, the withdrawn one deleted"
    manual_is_whole "$installed_manual"
    [ -f "$manual_shortcut" ] || die "no shortcut to the manual in the Start menu: ${manual_shortcut#"$WINEPREFIX/"}"
    # The target's path, as the shortcut stores it for Windows' ANSI programs.
    grep -qF 'C:\Program Files\MOLV Audio\GRUX\Manual\index.html' <<<"$(strings -a "$manual_shortcut")" ||
        die "the Start menu's shortcut does not open the installed manual"
    wine reg query "$uninstall_key" | tr -d '\r' | tr -s ' ' | sed 's/^ //' | tee "$scratch/key.txt"
    for value in "DisplayName REG_SZ MOLV GRUX!" "DisplayVersion REG_SZ $version" "Publisher REG_SZ MOLV Audio" \
        'UninstallString REG_SZ "C:\Program Files\MOLV Audio\GRUX\Uninstall GRUX.exe"' "EstimatedSize REG_DWORD 0x" \
        'DisplayIcon REG_SZ C:\Program Files\MOLV Audio\GRUX\Uninstall GRUX.exe,0'; do
        grep -qF "$value" "$scratch/key.txt" || die "the uninstall key lacks $value"
    done
    carries_our_icon "$program_files/MOLV Audio/GRUX/Uninstall GRUX.exe" ||
        die "the uninstaller (and so the uninstall entry) does not carry the product's icon"
    echo "the uninstaller, which the uninstall entry's icon names, carries the product's icon"
}

# The Windows name of a Linux file: Wine maps the file system to drive Z:.
winepath_of() { echo "Z:${1//\//\\}"; }

installed_module_renders_as_on_linux() {
    local vst3='C:\Program Files\Common Files\VST3\GRUX.vst3' i preset
    wine "$(winepath_of "$host_exe")" info --plugin "$vst3" | tr -d '\r' >"$scratch/info.txt"
    grep -qx "Version: *$version" "$scratch/info.txt" || die "grux-host.exe info: $(cat "$scratch/info.txt")"
    grep -qx "Name: *$plugin_name" "$scratch/info.txt" || die "grux-host.exe info: $(cat "$scratch/info.txt")"
    for i in "${!settings[@]}"; do
        wine "$(winepath_of "$host_exe")" render "$(winepath_of "$scratch/input.wav")" \
            "$(winepath_of "$scratch/windows-$i.wav")" --plugin "$vst3" ${settings[$i]}
        cmp "$references/vst3-$i.wav" "$scratch/windows-$i.wav" ||
            die "the render with '${settings[$i]}' differs between Windows and Linux"
        echo "identical renders, settings '${settings[$i]}': $(stat -c %s "$scratch/windows-$i.wav") bytes"
    done
    # ...and with a factory preset, loaded from where the installer put it.
    preset="$(first_preset)"
    wine "$(winepath_of "$host_exe")" render "$(winepath_of "$scratch/input.wav")" \
        "$(winepath_of "$scratch/windows-preset.wav")" --plugin "$vst3" \
        --preset "C:\\ProgramData\\VST3 Presets\\${preset_folder//\//\\}\\$preset"
    cmp "$references/vst3-preset.wav" "$scratch/windows-preset.wav" ||
        die "the render with the preset $preset differs between Windows and Linux"
    echo "identical renders with the preset $preset"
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
    # What stays is the user's preset, in its folders.
    listing "$WINEPREFIX/drive_c" | grep -v '^\./users/[^/]*/Temp/~nsu[^/]*\.tmp$' >"$scratch/prefix-after.txt"
    local folder="./ProgramData/VST3 Presets"
    (cat "$scratch/prefix-before.txt" &&
        printf '%s\n' "$folder" "$folder/${preset_folder%%/*}" "$folder/$preset_folder" "$folder/$preset_folder/$user_preset") |
        LC_ALL=C sort >"$scratch/prefix-expected.txt"
    diff "$scratch/prefix-expected.txt" "$scratch/prefix-after.txt" ||
        die "uninstalling did not leave exactly the user's preset (above: < missing, > left)"
    ! wine reg query "$uninstall_key" >/dev/null 2>&1 || die "the uninstall key is still there"
    export_registry "$scratch/registry-after.txt"
    ! grep -i -e 'MOLV' -e 'GRUX' "$scratch/registry-after.txt" || die "the registry still names GRUX! (above)"
}

echo "Checking the release files of $version in $dist"
check "release files named with $version, SHA256SUMS matches" release_files
check "no binary holds a build path" no_build_paths
check "lintian: no errors, warnings or hardening tags" lintian_clean
check "every program and library of the .deb has Debian's hardening" deb_binaries_hardened
check "the .deb installs into an empty root, every library found" deb_installs
check "the installed VST3 and LV2 load in the installed grux-host" installed_plugins_load
check "lv2ls finds the LV2 on the package's path alone" lv2ls_finds_the_package
check "the factory presets: where VST3 hosts look, loading; the LV2 lists them" installed_presets_load
check "the user manual in /usr/share/doc/grux/manual, named by man grux" installed_manual
check "purging the .deb leaves nothing" deb_purges
check "the .tar.gz holds the .deb's files, the manual, an install note and install.sh" tarball_matches_deb
check "the zip holds the Windows VST3" zip_holds_the_windows_vst3
check "the .deb's grux-host renders the references here" make_references

# The arm64 release: the same checks on its own files, and in a multiarch
# Debian 12 system its programs run under QEMU.
as_arm64() { # function [argument...]
    deb="$arm_deb" tarball="$arm_tarball" machine=aarch64 tools=aarch64-linux-gnu- package_suffix=":arm64"
    emulator=(qemu-aarch64-static)
    "$@"
}
release_name[bookworm-arm64]="arm64 on Debian 12 (bookworm, multiarch)"
check "arm64: lintian: no errors, warnings or hardening tags" as_arm64 lintian_clean
check "arm64: every program and library of the .deb has Debian's hardening" as_arm64 deb_binaries_hardened
check "arm64: the .tar.gz holds the .deb's files, the manual, an install note and install.sh" \
    as_arm64 tarball_matches_deb
for suite in "${suites[@]}"; do
    check "${release_name[$suite]}: the tarball with the packages its note names, install.sh, renders; the user's preset kept, a withdrawn one deleted" \
        tarball_on_debian "$suite"
    check "${release_name[$suite]}: the .deb from Debian's packages over an older one, renders; a bundle path wins; the user's preset kept" \
        deb_on_debian "$suite"
    grux_chroot_remove "$scratch/$suite"
done
check "${release_name[bookworm-arm64]}: the arm64 tarball with the packages its note names, install.sh, renders as on amd64; the user's preset kept" \
    as_arm64 tarball_on_debian bookworm-arm64
check "${release_name[bookworm-arm64]}: the arm64 .deb from Debian's packages over an older one, renders as on amd64; the user's preset kept" \
    as_arm64 deb_on_debian bookworm-arm64
grux_chroot_remove "$scratch/bookworm-arm64"
check "the installer carries version information and the icon like the module's" installer_version_information
if [ -x "$wine_dir/wine64" ] && [ -f "$host_exe" ]; then
    check "Windows: an older version, the user's preset, then a silent update and a reinstall keep it; module, presets, the manual with a Start menu shortcut, uninstall key with its icon" \
        windows_update_keeps_the_users_preset
    check "Windows: grux-host.exe loads the installed module, renders equal the Linux .deb's" \
        installed_module_renders_as_on_linux
    check "Windows: silent uninstall leaves the user's preset, no other file and no key" windows_silent_uninstall
else
    failed=$((failed + 1))
    echo "FAIL  Windows checks: need Wine's 64-bit loader ($wine_dir/wine64) and $host_exe"
fi

check_summary packages
