#!/usr/bin/env bash
# The built LV2 bundle checked by the LV2 tools of lilv and lv2-dev:
# lv2_validate finds no error in its description, and lv2apply (a batch
# host that handles control and audio ports only) renders a file exactly as
# grux-host renders it through the VST3, latency left in.
#
#   check-with-lilv-tools.sh BUNDLE GRUX-HOST VST3
set -euo pipefail
bundle="$(cd "$1" && pwd)" grux_host="$2" vst3="$3"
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
python3 - "$work/in.wav" <<'PY'
import random, struct, sys
random.seed(7)
frames, rate = 24000, 48000
data = b"".join(struct.pack("<ff", random.uniform(-0.5, 0.5), random.uniform(-0.3, 0.3)) for _ in range(frames))
header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 3, 2, rate, rate * 8, 8, 32)
open(sys.argv[1], "wb").write(header + b"data" + struct.pack("<I", len(data)) + data)
PY

LV2_PATH="$(dirname "$bundle")" lv2apply -i "$work/in.wav" -o "$work/lv2apply.wav" \
    -c lowCrossover 333.3 -c mode 2 -c bitcrush 20 http://molv.audio/plugins/grux
"$grux_host" render "$work/in.wav" "$work/vst3.wav" --plugin "$vst3" \
    --set lowCrossover=333.3 --set mode=2 --set bitcrush=20 > /dev/null

python3 - "$work/lv2apply.wav" "$work/vst3.wav" <<'PY'
import struct, sys

def samples(path):
    data = open(path, "rb").read()
    at, fmt = 12, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[at + 8:at + 24])
        if chunk == b"data":
            body = data[at + 8:at + 8 + size]
            if fmt[5] != 32:
                sys.exit(f"{path}: {fmt[5]}-bit samples, expected 32-bit float")
            return struct.unpack(f"<{len(body) // 4}f", body)
        at += 8 + size + (size & 1)
    sys.exit(f"{path}: no samples")

a, b = samples(sys.argv[1]), samples(sys.argv[2])
if len(a) != len(b) or a != b:
    worst = max((abs(x - y) for x, y in zip(a, b)), default=float("inf"))
    sys.exit(f"FAIL lv2apply's render differs from grux-host's: {len(a)} and {len(b)} samples, largest difference {worst}")
if max(abs(x) for x in a) == 0.0:
    sys.exit("FAIL lv2apply rendered silence")
print(f"PASS lv2apply renders {len(a) // 2} frames exactly as grux-host renders them through the VST3")
PY
