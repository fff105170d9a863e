#!/usr/bin/env bash
# The committed artwork is what tools/artwork draws: regenerates all of it
# into a temporary folder and compares each file byte for byte with the
# committed one (in resources/, or the icons in packaging/linux/ and
# packaging/windows/ with the installer's picture). Every file
# in resources/ must be one the generator makes.
#
#   tests/artwork/regenerate-artwork.sh ROOT
#
# Exits 77 (skipped), saying why, where Debian's Python lacks the imaging
# packages the generator needs.
set -euo pipefail
root="$1"
python=/usr/bin/python3 # Debian's own, with Debian's Python packages

missing=()
for module in PIL numpy fontTools; do
    "$python" -c "import $module" 2>/dev/null || missing+=("$module")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Artwork check skipped: $python cannot import ${missing[*]}" \
        "(packages python3-pil python3-numpy python3-fonttools)"
    exit 77
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/out"
"$python" "$root/tools/artwork/generate.py" --out "$scratch/out"

failures=0
for made in "$scratch/out/"*; do
    name="$(basename "$made")"
    for committed in "$root/"{resources,packaging/linux,packaging/windows}"/$name"; do
        [ ! -e "$committed" ] || break
    done
    if [ ! -e "$committed" ]; then
        echo "FAIL  $name: the generator makes it, but it is not committed"
        failures=$((failures + 1))
    elif ! cmp -s "$made" "$committed"; then
        echo "FAIL  $name differs from ${committed#"$root/"}: the generator no longer draws what is committed"
        failures=$((failures + 1))
    else
        echo "same  ${committed#"$root/"}"
    fi
done
for committed in "$root/resources/"*; do
    name="$(basename "$committed")"
    if [ ! -e "$scratch/out/$name" ]; then
        echo "FAIL  resources/$name: committed, but the generator does not make it"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ]
