#!/usr/bin/env bash
# Clean Debian systems for trying the release files as a user would: a
# minimal debootstrap chroot of a Debian release, from the Debian mirror this
# machine's apt uses, with nothing of this machine's own packages in it.
# Sourced by the package check; needs root, debootstrap and unshare.
#
#   source tests/package/debian-chroot.sh
#   grux_chroot_create DIR SUITE [ARCH...]   # e.g. DIR bookworm, or DIR bookworm arm64 (multiarch)
#   grux_chroot_install DIR PACKAGE|FILE.deb...  # apt-get install, without recommends
#   grux_chroot_run DIR COMMAND [ARGUMENT...]    # runs a command inside, as root
#   grux_chroot_remove DIR
#
# Commands run in a mount and process namespace of their own, with /proc
# mounted there: when they end, the mount and every process they started
# are gone, so nothing is left mounted inside DIR and it can simply be
# deleted. They start with an empty environment (HOME=/root, PATH, LANG):
# pass variables with `env NAME=VALUE COMMAND`. Files go in and out by
# DIR's own paths (DIR/root, DIR/tmp). GRUX_DEBIAN_MIRROR overrides the
# mirror.

# The mirror of Debian's own archive in this machine's apt sources.
grux_debian_mirror() {
    if [ -n "${GRUX_DEBIAN_MIRROR:-}" ]; then
        echo "$GRUX_DEBIAN_MIRROR"
        return
    fi
    local mirror
    mirror="$(apt-get indextargets --format '$(ORIGIN)|$(LABEL)|$(IDENTIFIER)|$(REPO_URI)' 2>/dev/null |
        awk -F'|' '$1 == "Debian" && $2 == "Debian" && $3 == "Packages" { print $4; exit }')"
    [ -n "$mirror" ] || mirror="http://deb.debian.org/debian"
    echo "${mirror%/}"
}

# What a chroot needs from this machine: root, debootstrap and unshare.
grux_chroot_missing() {
    [ "$(id -u)" -eq 0 ] || echo "root (debootstrap and chroot need it)"
    command -v debootstrap >/dev/null || echo "debootstrap"
    command -v unshare >/dev/null || echo "unshare (util-linux)"
}

grux_chroot_create() { # dir suite [foreign-architecture...]
    local dir="$1" suite="$2"
    shift 2
    local mirror
    mirror="$(grux_debian_mirror)"
    mkdir -p "$dir"
    debootstrap --variant=minbase --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
        "$suite" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 || {
        tail -n 20 "$dir.debootstrap.log" >&2
        echo "debootstrap of $suite from $mirror failed" >&2
        return 1
    }
    rm -f "$dir.debootstrap.log"
    cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    local architecture
    for architecture in "$@"; do
        grux_chroot_run "$dir" dpkg --add-architecture "$architecture"
    done
    grux_chroot_run "$dir" apt-get update -q >/dev/null
}

grux_chroot_run() { # dir command [argument...]
    local dir="$1"
    shift
    unshare --fork --pid --mount --mount-proc="$dir/proc" \
        chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

grux_chroot_install() { # dir package-or-deb...
    local dir="$1"
    shift
    local names=() item
    mkdir -p "$dir/tmp/debs"
    for item in "$@"; do
        if [[ "$item" == *.deb ]]; then
            cp "$item" "$dir/tmp/debs/"
            names+=("/tmp/debs/$(basename "$item")")
        else
            names+=("$item")
        fi
    done
    grux_chroot_run "$dir" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${names[@]}"
}

grux_chroot_remove() { # dir
    # Nothing stays mounted (see above); --one-file-system guards the
    # machine's own files all the same.
    [ -d "$1" ] && rm -rf --one-file-system "$1"
    rm -f "$1.debootstrap.log"
}
