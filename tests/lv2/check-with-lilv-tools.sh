#!/usr/bin/env bash
# The built LV2 bundle checked by the LV2 tools of lilv and lv2-dev:
# lv2_validate finds no error in its description, and lv2apply (a batch
# host that handles control and audio ports only) renders a file exactly as
# grux-host renders it through the VST3, latency left in.
#
#   check-with-lilv-tools.sh BUNDLE GRUX-HOST VST3
set -euo pipefail
bundle="$(cd "$1" && pwd)" grux_host="$2" vst3="$3"
tools="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for tool in lv2_validate lv2apply python3; do
    command -v "$tool" > /dev/null || { echo "missing $tool (packages lv2-dev, sordi, lilv-utils)"; exit 1; }
done

(cd "$bundle" && lv2_validate ./*.ttl) > "$work/validate.log" 2>&1 || true
if ! grep -q "^Found 0 errors" "$work/validate.log"; then
    cat "$work/validate.log"
    echo "FAIL lv2_validate reports errors in the bundle's description"
    exit 1
fi
echo "PASS lv2_validate: $(grep "^Found" "$work/validate.log" | tr -d "\n")"

# Half a second of stereo noise at 48 kHz, 32-bit float.
PYTHONPATH="$tools" python3 - "$work/in.wav" <<'PY'
import random, sys
from wavfiles import write_stereo_wav
random.seed(7)
frames = 24000
left = [random.uniform(-0.5, 0.5) for _ in range(frames)]
right = [random.uniform(-0.3, 0.3) for _ in range(frames)]
write_stereo_wav(sys.argv[1], left, right, 48000)
PY

LV2_PATH="$(dirname "$bundle")" lv2apply -i "$work/in.wav" -o "$work/lv2apply.wav" \
    -c lowCrossover 333.3 -c mode 2 -c bitcrush 20 http://molv.audio/plugins/grux
"$grux_host" render "$work/in.wav" "$work/vst3.wav" --plugin "$vst3" \
    --set lowCrossover=333.3 --set mode=2 --set bitcrush=20 > /dev/null

PYTHONPATH="$tools" python3 - "$work/lv2apply.wav" "$work/vst3.wav" <<'PY'
import sys
from wavfiles import read_stereo_wav

def samples(path):
    left, right = read_stereo_wav(path)
    return [x for frame in zip(left, right) for x in frame]

a, b = samples(sys.argv[1]), samples(sys.argv[2])
if len(a) != len(b) or a != b:
    worst = max((abs(x - y) for x, y in zip(a, b)), default=float("inf"))
    sys.exit(f"FAIL lv2apply's render differs from grux-host's: {len(a)} and {len(b)} samples, largest difference {worst}")
if max(abs(x) for x in a) == 0.0:
    sys.exit("FAIL lv2apply rendered silence")
print(f"PASS lv2apply renders {len(a) // 2} frames exactly as grux-host renders them through the VST3")
PY
