#!/usr/bin/env bash
# Installs @PLUGIN_NAME@ from the folder this script lies in, for yourself or,
# with --system, for every user of the machine, where hosts look for it:
#
#   ./install.sh                 ~/.vst3, ~/.vst3/presets, ~/.lv2, ~/.local/bin, ~/.local/share
#   sudo ./install.sh --system   /usr/local/lib/vst3, /usr/local/share/vst3/presets,
#                                /usr/local/lib/lv2, /usr/local/bin, /usr/local/share
#   ./install.sh --uninstall     removes what it installed (add --system for that install)
#
# It keeps the list of the files it installed (share/@PACKAGE@/installed-files
# under ~/.local or /usr/local), and touches nothing else: installing again
# or a newer version replaces those files and deletes the ones the new
# version no longer has (a renamed or withdrawn factory preset); uninstalling
# deletes exactly them. A preset you saved beside the factory presets stays.
set -euo pipefail

fail() {
    echo "install.sh: $*" >&2
    exit 1
}

from="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
system=false
uninstall=false
while [ $# -gt 0 ]; do
    case "$1" in
        --system) system=true ;;
        --uninstall) uninstall=true ;;
        -h | --help)
            sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
            exit 0
            ;;
        *) fail "unknown argument '$1' (use --system, --uninstall or --help)" ;;
    esac
    shift
done

if $system; then
    vst3=/usr/local/lib/vst3 presets=/usr/local/share/vst3/presets lv2=/usr/local/lib/lv2
    bin=/usr/local/bin share=/usr/local/share
else
    [ -n "${HOME:-}" ] || fail "HOME is not set"
    vst3="$HOME/.vst3" presets="$HOME/.vst3/presets" lv2="$HOME/.lv2"
    bin="$HOME/.local/bin" share="$HOME/.local/share"
fi
roots=("$vst3" "$presets" "$lv2" "$bin" "$share")
list="$share/@PACKAGE@/installed-files"

# Where a file of this folder goes; nothing for the files that stay here
# (this script, the README, the licence, the install note).
destination_of() { # relative path
    case "$1" in
        bin/*) echo "$bin/${1#bin/}" ;;
        share/vst3/presets/*) echo "$presets/${1#share/vst3/presets/}" ;;
        share/*) echo "$share/${1#share/}" ;;
        *.vst3/*) echo "$vst3/$1" ;;
        *.lv2/*) echo "$lv2/$1" ;;
    esac
}

# Only files below the install's folders are ever deleted, whatever the list
# of installed files says.
is_ours_to_delete() { # path
    local root
    [[ "$1" != *"/../"* && "$1" != *"/./"* ]] || return 1
    for root in "${roots[@]}"; do
        [[ "$1" == "$root/"* ]] && return 0
    done
    return 1
}

# Deletes a file, then each folder above it that is left empty, up to (not
# including) the install's folders.
delete_with_empty_folders() { # path
    is_ours_to_delete "$1" || {
        echo "install.sh: left alone, not in a folder it installs to: $1" >&2
        return 0
    }
    if [ -f "$1" ] || [ -L "$1" ]; then
        rm -f "$1"
    fi
    local folder root
    folder="$(dirname "$1")"
    while [ -d "$folder" ]; do
        for root in "${roots[@]}"; do
            [ "$folder" != "$root" ] || return 0
        done
        rmdir "$folder" 2>/dev/null || return 0
        folder="$(dirname "$folder")"
    done
}

previous=()
if [ -f "$list" ]; then
    mapfile -t previous <"$list"
fi

if $uninstall; then
    [ ${#previous[@]} -gt 0 ] || fail "nothing to uninstall: no list of installed files at $list"
    for file in "${previous[@]}"; do
        [ -z "$file" ] || delete_with_empty_folders "$file"
    done
    delete_with_empty_folders "$list"
    echo "Uninstalled @PLUGIN_NAME@: removed the ${#previous[@]} files listed in $list; nothing else."
    exit 0
fi

# --- Installing ---------------------------------------------------------------

sources=() destinations=()
while IFS= read -r -d '' relative; do
    relative="${relative#./}"
    destination="$(destination_of "$relative")"
    if [ -n "$destination" ]; then
        sources+=("$from/$relative")
        destinations+=("$destination")
    fi
done < <(cd "$from" && find . -mindepth 2 \( -type f -o -type l \) -print0 | LC_ALL=C sort -z)
[ ${#destinations[@]} -gt 0 ] || fail "$from holds nothing to install (expected the bundles, bin/ and share/)"

# What the previous install had and this one has not (a renamed or withdrawn
# factory preset) goes first.
declare -A installing=()
for destination in "${destinations[@]}"; do
    installing["$destination"]=1
done
withdrawn=0
for file in "${previous[@]}"; do
    if [ -n "$file" ] && [ -z "${installing[$file]:-}" ]; then
        delete_with_empty_folders "$file"
        withdrawn=$((withdrawn + 1))
    fi
done

# Each file is copied beside its destination, then renamed over it: a
# program that is running, or a link an older install left, is replaced,
# never written through.
for i in "${!sources[@]}"; do
    destination="${destinations[$i]}"
    mkdir -p "$(dirname "$destination")"
    if [[ "$destination" == "$share/applications/"*.desktop ]]; then
        # The menu entry starts the app by its full path: ~/.local/bin need
        # not be on the PATH.
        sed "s|^Exec=\(.*\)$|Exec=$bin/\1|" "${sources[$i]}" >"$destination.installing"
    else
        cp -L "${sources[$i]}" "$destination.installing"
    fi
    chmod "$([ -x "${sources[$i]}" ] && echo 0755 || echo 0644)" "$destination.installing"
    mv -f "$destination.installing" "$destination"
done

mkdir -p "$(dirname "$list")"
printf '%s\n' "${destinations[@]}" >"$list.installing"
mv -f "$list.installing" "$list"

echo "Installed @PLUGIN_NAME@ (${#destinations[@]} files, listed in $list):"
echo "  VST3        $vst3/$(cd "$from" && echo *.vst3)"
echo "  Presets     $presets/ (VST3; the LV2 bundle holds its own)"
echo "  LV2         $lv2/$(cd "$from" && echo *.lv2)"
echo "  Programs    $bin/@PACKAGE@ (the Standalone app), $bin/@PACKAGE@-host"
echo "  Menu entry  $share/applications/@PACKAGE@.desktop"
[ "$withdrawn" -eq 0 ] || echo "Removed $withdrawn files of the previous install that this version no longer has."
case ":$PATH:" in
    *":$bin:"*) ;;
    *) echo "Add $bin to your PATH to run grux and grux-host by name." ;;
esac
