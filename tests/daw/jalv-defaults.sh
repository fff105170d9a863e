#!/usr/bin/env bash
# What jalv's console (`jalv -p`) lists for GRUX!'s controls, for the stereo
# and the mono plug-in, on a JACK server of its own (the dummy driver, no
# sound card needed): every parameter at the plug-in's real default. The
# defaults expected are the VST3's, as `grux-host info` reports them, matched
# to the LV2's port symbols by name.
#
# Usage: jalv-defaults.sh LV2-BUNDLE GRUX-HOST VST3
# Prints PASS or FAIL for each check; exits non-zero if any failed.
set -euo pipefail
bundle="$(cd "$1" && pwd)"
grux_host="$2"
vst3="$3"
work="$(mktemp -d /tmp/grux-jalv.XXXXXX)"

# The bundle alone on the LV2 path, so that no other plug-in on the machine
# is read.
mkdir -p "$work/lv2"
cp -R "$bundle" "$work/lv2/"
export LV2_PATH="$work/lv2"

# A JACK server of our own, under a name of our own.
export JACK_DEFAULT_SERVER="grux-jalv-$$"
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
jackd_pid=$!
stop() {
    kill "$jackd_pid" 2> /dev/null || true
    wait "$jackd_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap stop EXIT
for _ in $(seq 1 50); do
    jack_lsp -s "$JACK_DEFAULT_SERVER" > /dev/null 2>&1 && break
    sleep 0.2
done

"$grux_host" info --plugin "$vst3" > "$work/vst3-info.txt"

# Compares jalv's listing with the defaults; prints PASS or FAIL.
check_listing() { # vst3-info lv2info jalv-output uri
    python3 - "$@" << 'PY'
import re, sys

vst3_info, lv2info, jalv = (open(p).read() for p in sys.argv[1:4])
uri = sys.argv[4]

# The VST3's parameters: name -> default as text ("70.00 %", "PUNCH").
columns = re.compile(r"^\s+\d+\s+\d+\s+(.+?)\s{2,}(.+?\.\..+?)\s{2,}(.+?)\s{2,}[0-9.]+\s*(\(bypass\))?$")
defaults = {}
for line in vst3_info.splitlines():
    match = columns.match(line)
    if match and not match.group(4):
        defaults[match.group(1)] = match.group(3)

# The LV2's control inputs: symbol -> (name, scale points by label).
ports = {}
for block in re.split(r"\n\tPort \d+:\n", lv2info)[1:]:
    if "ControlPort" not in block or "InputPort" not in block:
        continue
    symbol = re.search(r"Symbol:\s+(\S+)", block).group(1)
    name = re.search(r"Name:\s+(.+)", block).group(1).strip()
    points = {label: float(value) for value, label in re.findall(r'([-0-9.]+) = "([^"]*)"', block)}
    ports[symbol] = (name, points)

def expected(symbol):
    name, points = ports[symbol]
    text = defaults[name]
    if text in points:
        return points[text]
    return float(text.split()[0])

# What jalv lists after "controls": the last "symbol = value" of each control.
listed = dict(re.findall(r"^(?:> )?(\w+) = ([-0-9.eE+]+|nan|-?inf)$", jalv, re.M))

parameters = [s for s in ports if ports[s][0] in defaults]
wrong = []
for symbol in parameters:
    want = expected(symbol)
    got = float(listed[symbol]) if symbol in listed else None
    if got is None or abs(got - want) > 1e-4 * max(1.0, abs(want)):
        wrong.append(f"{symbol} {got} (default {want:g})")

if len(parameters) != len(defaults) or not parameters:
    print(f"FAIL  jalv ({uri}): {len(parameters)} control ports named like the {len(defaults)} parameters")
    sys.exit(1)
if wrong:
    print(f"FAIL  jalv ({uri}) lists wrong values: " + ", ".join(wrong))
    sys.exit(1)
print(f"PASS  jalv ({uri}) lists the {len(parameters)} parameters at their defaults: "
      + " ".join(f"{s}={float(listed[s]):g}" for s in parameters))
PY
}

failures=0
for uri in http://molv.audio/plugins/grux http://molv.audio/plugins/grux-mono; do
    lv2info "$uri" > "$work/lv2info.txt" 2> /dev/null || true
    # jalv reads commands from its standard input: list the controls once the
    # plug-in runs, then end.
    set +e
    (sleep 2 && echo controls && sleep 1) | timeout 30 jalv -p "$uri" > "$work/jalv.txt" 2>&1
    status=${PIPESTATUS[1]}
    set -e
    if [ "$status" -ne 0 ]; then
        echo "FAIL  jalv ($uri) ended with status $status"
        failures=$((failures + 1))
    fi
    if ! check_listing "$work/vst3-info.txt" "$work/lv2info.txt" "$work/jalv.txt" "$uri"; then
        failures=$((failures + 1))
        echo "  jalv's output:" && tail -n 15 "$work/jalv.txt" | sed 's/^/    /'
    fi
done

[ "$failures" -eq 0 ]
