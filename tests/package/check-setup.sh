#!/usr/bin/env bash
# setup.sh run again and again keeps what the user made. In a scratch HOME:
# setup.sh installs; the user saves a preset beside the factory presets, and
# the list of installed files names a factory preset that this build no
# longer has (as an older version's would); setup.sh runs again. The user's
# preset must be there unchanged, the withdrawn one gone, every factory
# preset in place; uninstalling (install.sh --uninstall) must then leave the
# user's preset and nothing else.
#
#   tests/package/check-setup.sh [BUILD]    # BUILD: the build folder setup.sh uses
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
home="$(mktemp -d /tmp/grux-setup-check.XXXXXX)"
log="$(mktemp /tmp/grux-setup-check-log.XXXXXX)"
trap 'rm -rf "$home" "$log"' EXIT

fail() {
    echo "FAIL  setup.sh: $*"
    exit 1
}

setup() { HOME="$home" GRUX_BUILD_DIR="$build" "$root/scripts/setup.sh" >"$log" 2>&1 || {
    cat "$log"
    fail "setup.sh failed"
}; }

presets="$home/.vst3/presets/MOLV Audio/MOLV GRUX!"
list="$home/.local/share/grux/installed-files"
start=$(date +%s)

setup
[ -f "$list" ] || fail "no list of installed files at $list"
factory="$(cd "$presets" && ls)"
[ "$(wc -l <<<"$factory")" -ge 10 ] || fail "setup.sh installed these presets only: $factory"

printf 'the user made this' >"$presets/My Own Sound.vstpreset"
printf 'an older factory preset' >"$presets/Withdrawn Factory Preset.vstpreset"
echo "$presets/Withdrawn Factory Preset.vstpreset" >>"$list"

setup
[ "$(cat "$presets/My Own Sound.vstpreset")" = "the user made this" ] ||
    fail "the user's preset did not survive setup.sh run again"
[ ! -e "$presets/Withdrawn Factory Preset.vstpreset" ] ||
    fail "a factory preset the build no longer has stayed"
[ "$(cd "$presets" && ls | grep -vx 'My Own Sound.vstpreset')" = "$factory" ] ||
    fail "the factory presets are not all there after setup.sh run again"
for installed in .vst3/GRUX.vst3 .lv2/GRUX.lv2/manifest.ttl .local/bin/grux .local/bin/grux-host; do
    [ -e "$home/$installed" ] || fail "no ~/$installed after setup.sh run again"
done

HOME="$home" "$build/install-tree/install.sh" --uninstall >/dev/null
left="$(cd "$home" && find . -type f)"
[ "$left" = "./.vst3/presets/MOLV Audio/MOLV GRUX!/My Own Sound.vstpreset" ] ||
    fail "uninstalling left these files (only the user's preset may stay): $left"

echo "PASS  setup.sh run twice and an uninstall keep the user's preset and only it; a withdrawn factory preset is removed ($(($(date +%s) - start)) s)"
