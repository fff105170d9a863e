#!/usr/bin/env bash
# Builds what a release needs and writes the files a user installs into
# dist/, all named with the version the build states (from the VERSION file):
#
#   GRUX-<version>-windows-x64-setup.exe   Windows installer (VST3)
#   GRUX-<version>-windows-x64-vst3.zip    the Windows VST3 bundle, to copy by hand
#   grux_<version>_amd64.deb               Debian/Ubuntu package (VST3, LV2, app, grux-host)
#   grux-<version>-linux-x86_64.tar.gz     the same files for any Linux, with an install note
#   grux_<version>_arm64.deb               the same two for 64-bit ARM Linux (aarch64)
#   grux-<version>-linux-aarch64.tar.gz
#   SHA256SUMS                             checksums of all of the above
#
#   scripts/package.sh           # build and package
#   scripts/package.sh --check   # ...then check every package on a clean target
#
# Uses build/, build-arm64/ and build-windows/ (GRUX_BUILD_DIR,
# GRUX_ARM64_BUILD_DIR, GRUX_WINDOWS_BUILD_DIR), so after setup.sh or test.sh
# only what changed is rebuilt. Everything is put
# together in a temporary folder and replaces dist/ only once complete.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GRUX_BUILD_DIR:-$root/build}"
windows_build="${GRUX_WINDOWS_BUILD_DIR:-$root/build-windows}"
arm_build="${GRUX_ARM64_BUILD_DIR:-$root/build-arm64}"
dist="${GRUX_DIST_DIR:-$root/dist}"
packaging="$root/packaging"

fail() {
    echo "package: $*" >&2
    exit 1
}
trap 'echo "package: failed: $BASH_COMMAND (line $LINENO)" >&2' ERR

check=false
case "${1:-}" in
    "") ;;
    --check) check=true ;;
    -h | --help)
        sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
        exit 0
        ;;
    *)
        echo "package: unknown argument '$1' (use --check or nothing)" >&2
        exit 2
        ;;
esac
[ $# -le 1 ] || {
    echo "package: too many arguments" >&2
    exit 2
}

# Releases are built against the system's JUCE, whose terms the copyright
# file states; a build folder set up for another JUCE tree is refused.
if grep -q '^GRUX_JUCE_DIR:PATH=.' "$build/CMakeCache.txt" 2>/dev/null; then
    fail "$build is configured for another JUCE tree (GRUX_JUCE_DIR); releases use the system's JUCE"
fi

source "$root/scripts/dependencies.sh"
source "$root/scripts/artefacts.sh"
grux_install_dependencies
grux_install_packages "${grux_packaging_packages[@]}"

# --- Builds -----------------------------------------------------------------

juce_version="$(dpkg-query -W -f='${Version}' juce-modules-source | sed 's/[~+-].*//')"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${GRUX_CMAKE_ARGS:-}
cmake --build "$build" --target Grux_VST3 Grux_LV2 Grux_Standalone grux-host GruxPresets
windows_targets=()
if $check; then
    windows_targets=(grux-host) # the check loads the installed module with it
fi
GRUX_WINDOWS_BUILD_DIR="$windows_build" "$root/scripts/build-windows.sh" "${windows_targets[@]}"
GRUX_ARM64_BUILD_DIR="$arm_build" "$root/scripts/build-arm64.sh"

# What the builds made and where, and who and what this is.
grux_load_artefacts "$build"
version="$GRUX_VERSION"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "VERSION holds '$version', not three numbers like 1.2.3"
windows_vst3="$(grux_artefact "$windows_build" GRUX_VST3_BUNDLE)"
windows_module="$(grux_artefact "$windows_build" GRUX_VST3_MODULE)"
# The factory presets as VST3 preset files (the same for every system), and
# the folder VST3 hosts look for them in: the vendor's, then the plug-in's
# name.
vst3_presets=("$GRUX_VST3_PRESETS/"*.vstpreset)
preset_folder="$GRUX_PRESET_FOLDER"
arm_built=()
for fact in GRUX_VST3_MODULE GRUX_LV2_BUNDLE GRUX_STANDALONE GRUX_HOST; do
    arm_built+=("$(grux_artefact "$arm_build" "$fact")")
done
for built in "$GRUX_VST3_BUNDLE" "$GRUX_LV2_BUNDLE" "$GRUX_STANDALONE" "$GRUX_HOST" "$windows_module" \
    "${vst3_presets[0]}" "${arm_built[@]}"; do
    [ -e "$built" ] || fail "the build made no $built"
done
# The plug-in tells hosts the version it was built with; it must be this one.
built_version="$("$GRUX_HOST" info --plugin "$GRUX_VST3_BUNDLE" | sed -n 's/^Version: *//p')"
[ "$built_version" = "$version" ] || fail "the built plug-in says version '$built_version', VERSION says $version"

# --- Putting the files together ---------------------------------------------

umask 022
mkdir -p "$(dirname "$dist")"
work="$(mktemp -d "$(dirname "$dist")/.dist-XXXXXX")"
trap 'rm -rf "$work"' EXIT
out="$work/out"
mkdir -p "$out"

# Every file gets the time of the last commit, so that packaging the same
# sources again gives the same files.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
export SOURCE_DATE_EPOCH
release_date="$(date -u -d "@$SOURCE_DATE_EPOCH" -R)"
first_year="$(git -C "$root" log --reverse --format=%ad --date=format:%Y 2>/dev/null | sed -n 1p)"
last_year="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)"
years="${first_year:-$last_year}"
[ "$years" = "$last_year" ] || years="$years-$last_year"
maintainer_email="grux@molv.audio"

# Fills in @NAME@ placeholders: expand TEMPLATE NAME=VALUE...
expand() {
    local text
    text="$(<"$1")"
    shift
    local assignment name value
    for assignment in "$@"; do
        name="${assignment%%=*}" value="${assignment#*=}"
        text="${text//"@$name@"/"$value"}"
    done
    printf '%s\n' "$text"
}

is_elf() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }

# The packages (with their least versions) that hold the libraries the given
# programs and plug-ins link. Debian's dpkg-shlibdeps reads that from the
# installed packages; the arm64 libraries are only unpacked (into the ARM
# build's sysroot), not installed. The ARM programs link no library the
# x86-64 ones do not (checked here; the loader aside), and Debian names a
# library's package alike on every architecture, so they take the x86-64
# list.
package_dependencies() { # architecture tool-prefix elf...
    local architecture="$1" tools="$2" extra
    shift 2
    "${tools}objdump" -p "$@" | awk '$1 == "NEEDED" && $2 !~ /^ld-linux/ { print $2 }' | LC_ALL=C sort -u \
        >"$work/libraries-$architecture"
    if [ "$architecture" != amd64 ]; then
        extra="$(LC_ALL=C comm -13 "$work/libraries-amd64" "$work/libraries-$architecture")"
        [ -z "$extra" ] || fail "the $architecture build links libraries the amd64 one does not:" $extra
        cat "$work/depends-amd64"
        return
    fi
    mkdir -p "$work/shlibs/debian"
    printf 'Source: grux\n\nPackage: grux\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
    (cd "$work/shlibs" && dpkg-shlibdeps -O "$@" 2>"$work/shlibs.log") |
        sed -n 's/^shlibs:Depends=//p' >"$work/depends-amd64" || {
        cat "$work/shlibs.log" >&2
        fail "dpkg-shlibdeps failed"
    }
    [ -s "$work/depends-amd64" ] || fail "dpkg-shlibdeps found no libraries"
    cat "$work/depends-amd64"
}

# The Linux files of one build as a Debian package and an archive for other
# Linux systems, both named for the build's processor.
linux_release() { # build deb-architecture machine tool-prefix
    local architecture="$2" machine="$3" tools="$4"
    grux_load_artefacts "$1"
    # How the install note names the processor, the Debian releases the
    # package check installs this one on.
    local system="x86-64" system_in_words="64-bit x86" checked_on="Debian 12 and 13"
    if [ "$architecture" = arm64 ]; then
        system="64-bit ARM, aarch64" system_in_words="64-bit ARM (aarch64)" checked_on="Debian 12"
    fi
    # The Linux files, laid out as the Debian package installs them; the archive
    # takes the same files. Bundles are copied whole, so whatever a bundle holds
    # (libraries, descriptions, LV2 presets) goes with it. The VST3 presets go
    # where VST3 hosts look for every user's presets.
    local linux="$work/linux-$architecture"
    local usr="$linux/usr"
    mkdir -p "$usr/lib/vst3" "$usr/lib/lv2" "$usr/bin" "$usr/share/applications" \
        "$usr/share/icons/hicolor/256x256/apps" "$usr/share/man/man1" "$usr/share/doc/grux" \
        "$usr/share/vst3/presets/$preset_folder"
    cp -R "$GRUX_VST3_BUNDLE" "$usr/lib/vst3/"
    cp -R "$GRUX_LV2_BUNDLE" "$usr/lib/lv2/"
    cp "${vst3_presets[@]}" "$usr/share/vst3/presets/$preset_folder/"
    cp "$GRUX_STANDALONE" "$usr/bin/grux"
    cp "$GRUX_HOST" "$usr/bin/grux-host"
    cp "$packaging/linux/grux.desktop" "$usr/share/applications/"
    cp "$packaging/linux/grux.png" "$usr/share/icons/hicolor/256x256/apps/"
    for page in grux.1 grux-host.1; do
        expand "$packaging/linux/$page" VERSION="$version" | gzip -9n >"$usr/share/man/man1/$page.gz"
    done
    # The user manual, as its folder holds it: HTML, not compressed, so that its
    # links and pictures work in a browser.
    cp -R "$root/docs/manual" "$usr/share/doc/grux/manual"
    python3 "$root/tools/manual/version.py" "$version" "$usr/share/doc/grux/manual/index.html"
    gzip -9n <"$root/README.md" >"$usr/share/doc/grux/README.md.gz"
    gzip -9n <"$root/CHANGELOG.md" >"$usr/share/doc/grux/CHANGELOG.md.gz"
    expand "$packaging/debian/copyright" MAINTAINER_EMAIL="$maintainer_email" YEARS="$years" \
        JUCE_VERSION="$juce_version" >"$usr/share/doc/grux/copyright"
    {
        printf 'grux (%s) unstable; urgency=medium\n\n' "$version"
        printf '  * %s %s. What changed is in CHANGELOG.md.gz beside this file.\n\n' "$GRUX_PRODUCT" "$version"
        printf ' -- %s <%s>  %s\n' "$GRUX_VENDOR" "$maintainer_email" "$release_date"
    } | gzip -9n >"$usr/share/doc/grux/changelog.gz"

    # Programs and libraries without symbols; modes as the Debian policy asks.
    find "$linux" -type d -exec chmod 0755 {} +
    find "$linux" -type f -exec chmod 0644 {} +
    chmod 0755 "$usr/bin/"*
    local elves=()
    while IFS= read -r -d '' file; do
        if is_elf "$file"; then
            "${tools}strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$file"
            elves+=("$file")
        fi
    done < <(find "$linux" -type f -print0 | sort -z)
    find "$linux" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

    # The Debian package: dependencies from the libraries the programs and
    # plug-ins link, plus the X11 libraries JUCE opens at run time.
    local deb_root="$work/deb-$architecture" depends
    cp -a "$linux" "$deb_root"
    mkdir -p "$deb_root/DEBIAN"
    depends="$(package_dependencies "$architecture" "$tools" "${elves[@]}"), libx11-6, libxext6"
    expand "$packaging/debian/control.in" VERSION="$version" VENDOR="$GRUX_VENDOR" MAINTAINER_EMAIL="$maintainer_email" \
        ARCHITECTURE="$architecture" \
        INSTALLED_SIZE="$(du -sk "$deb_root/usr" | cut -f 1)" DEPENDS="$depends" \
        >"$deb_root/DEBIAN/control"
    (cd "$deb_root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$deb_root/DEBIAN/md5sums"
    chmod 0644 "$deb_root/DEBIAN/control" "$deb_root/DEBIAN/md5sums"
    local deb="grux_${version}_$architecture.deb"
    dpkg-deb --root-owner-group -Zxz --build "$deb_root" "$out/$deb" >/dev/null

    # The archive for other Linux systems: the bundles, the programs, the
    # desktop entry, icon and manual pages, the README, licence and install note.
    local tarball_name="grux-$version-linux-$machine" tarball="$work/grux-$version-linux-$machine"
    mkdir -p "$tarball/bin" "$tarball/share"
    cp -a "$usr/lib/vst3/$(basename "$GRUX_VST3_BUNDLE")" "$usr/lib/lv2/$(basename "$GRUX_LV2_BUNDLE")" "$tarball/"
    cp -a "$usr/bin/grux" "$usr/bin/grux-host" "$tarball/bin/"
    for shared in "$usr/share/"*; do # all but the Debian documentation folder
        [ "$(basename "$shared")" = doc ] || cp -a "$shared" "$tarball/share/"
    done
    # In the archive the manual is a folder of its own.
    cp -a "$usr/share/doc/grux/manual" "$tarball/manual"
    cp "$root/README.md" "$root/CHANGELOG.md" "$root/LICENSE" "$tarball/"
    local glibc debian_packages
    glibc="$(for elf in "${elves[@]}"; do "${tools}objdump" -T "$elf"; done | grep -o 'GLIBC_[0-9.]*' |
        sed 's/GLIBC_//' | sort -V | tail -n 1)"
    # The Debian and Ubuntu packages that hold the libraries the .deb depends
    # on, for the install note (package names, no versions).
    debian_packages="$(sed 's/([^)]*)//g; s/,/ /g; s/|[^ ]*//g' <<<"$depends" | xargs -n 1 |
        LC_ALL=C sort -u | xargs)"
    expand "$packaging/linux/INSTALL.txt" VERSION="$version" GLIBC="$glibc" PLUGIN_NAME="$GRUX_PLUGIN_NAME" \
        PACKAGE="$GRUX_PACKAGE" PRODUCT="$GRUX_PRODUCT" SYSTEM="$system" SYSTEM_IN_WORDS="$system_in_words" \
        CHECKED_ON="$checked_on" \
        DEBIAN_PACKAGES="$debian_packages" >"$tarball/INSTALL.txt"
    expand "$packaging/linux/install.sh" PACKAGE="$GRUX_PACKAGE" PLUGIN_NAME="$GRUX_PLUGIN_NAME" >"$tarball/install.sh"
    chmod 0644 "$tarball/README.md" "$tarball/CHANGELOG.md" "$tarball/LICENSE" "$tarball/INSTALL.txt"
    chmod 0755 "$tarball/install.sh"
    find "$tarball" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        -cf - "$tarball_name" | gzip -9n >"$out/$tarball_name.tar.gz"
    printf '%s\n' "$deb" "$tarball_name.tar.gz" >>"$work/linux-files"
}

# The .deb and the archive of each processor (the ARM ones with the cross
# toolchain's tools), each listing its files for SHA256SUMS.
(linux_release "$build" amd64 x86_64 "")
(linux_release "$arm_build" arm64 aarch64 aarch64-linux-gnu-)
mapfile -t linux_files <"$work/linux-files"

# Windows: what the installer puts on the system, in the folders it
# installs (see GruxFolders in installer.nsi), and the licence with Windows
# line ends.
payload="$work/windows"
mkdir -p "$payload/$(basename "$preset_folder")"
cp -R "$windows_vst3" "$payload/"
cp -R "$root/docs/manual" "$payload/Manual"
python3 "$root/tools/manual/version.py" "$version" "$payload/Manual/index.html"
cp "${vst3_presets[@]}" "$payload/$(basename "$preset_folder")/"
sed 's/$/\r/' "$root/LICENSE" >"$work/LICENSE.txt"
find "$payload" -type d -exec chmod 0755 {} +
find "$payload" -type f -exec chmod 0644 {} +
find "$payload" "$work/LICENSE.txt" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
zip_name="GRUX-$version-windows-x64-vst3.zip"
(cd "$payload" && zip -X -q -r -9 "$out/$zip_name" "$(basename "$windows_vst3")" && cd "$work" && zip -X -q -9 "$out/$zip_name" LICENSE.txt)
installer="GRUX-$version-windows-x64-setup.exe"
"$packaging/windows/make-installer.sh" "$windows_build" "$payload" "$work/LICENSE.txt" "$out/$installer" ||
    fail "the Windows installer could not be made"

(cd "$out" && sha256sum "$installer" "$zip_name" "${linux_files[@]}" >SHA256SUMS)

# Complete: dist/ is replaced as a whole.
rm -rf "$dist.old"
if [ -e "$dist" ]; then
    mv "$dist" "$dist.old"
fi
mv "$out" "$dist"
rm -rf "$dist.old"

echo
echo "Release $version in $dist:"
(cd "$dist" && ls -l --time-style=+ "$installer" "$zip_name" "${linux_files[@]}" SHA256SUMS |
    awk '{ printf "  %-40s %10d bytes\n", $NF, $5 }')

if $check; then
    "$root/tests/package/check-packages.sh" "$dist" "$windows_build"
fi
