# The factory presets in Ardour, as a part of scripts/ardour-test.sh, which
# sources this file and then calls check_factory_presets with the session it
# made (its base session, with the material recorded). It uses that script's
# helpers and settings (lua_step, pass, fail, known, exported_check,
# compare_audio, root, work, build, grux_host, vst3, length).
#
# - the VST3 preset files are installed where VST3 hosts look for a user's
#   presets (~/.vst3/presets/MOLV Audio/MOLV GRUX!, in the test's own home);
# - Ardour lists every factory preset, for the VST3 and for the LV2;
# - loading one through Ardour sets each of the LV2's ports to the preset's
#   value (as the VST3 preset file's state holds it);
# - with the preset loaded, each format's export equals
#   `grux-host render --preset --compensate-latency`, bit for bit (Ardour
#   7.3 cannot load a VST3 preset file into a JUCE plug-in at all: see
#   load_vst3_preset).

# Runs one step of presets.lua, as the Ardour script's lua_step runs one of
# its own (its log is logs/lua-STEP-SESSION.log).
presets_step() { # step dir name [args...]
    session_script="$root/tests/daw/presets.lua" lua_step "$@"
}

# Ardour 7.3 hangs for good when it loads a VST3 preset file into a plug-in
# whose controller reports new parameter values while it takes the state, as
# JUCE's VST3 wrapper always does: VST3Plugin::load_preset holds the plug-in's
# process lock around the load, and VST3PI::restartComponent, called back on
# the same thread, waits for that lock. (Later Ardour releases take no lock
# there.) The load gets a minute; if Ardour is then stuck at exactly that
# place, the check is reported as Ardour's known fault, otherwise as a
# failure. Returns 0 once the preset is loaded and the session saved.
load_vst3_preset() { # session preset
    local log="$work/logs/lua-load-presets-VST3.log" stack="$work/logs/vst3-preset-load-stack.txt"
    ardour7-lua "$root/tests/daw/presets.lua" load "$1" grux VST3 "$2" > "$log" 2>&1 &
    local pid=$! waited=0
    while kill -0 "$pid" 2> /dev/null && [ "$waited" -lt 60 ]; do
        sleep 1
        waited=$((waited + 1))
    done
    if ! kill -0 "$pid" 2> /dev/null; then
        wait "$pid" && tail -n 1 "$log" | grep -qx ok && return 0
        fail "VST3: loading \"$2\" in Ardour: $(tail -n 3 "$log" | tr '\n' ' ')"
        return 1
    fi
    gdb -p "$pid" -batch -ex 'thread 1' -ex 'bt 12' > "$stack" 2>&1 || true
    kill "$pid" 2> /dev/null || true
    sleep 2
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    if grep -q 'VST3PI::restartComponent' "$stack" && grep -q 'setComponentState' "$stack" &&
        grep -q 'VST3Plugin::load_preset' "$stack"; then
        known "VST3: loading \"$2\" in Ardour hangs Ardour $(ardour7-lua --version 2>&1 | head -n 1 | awk '{print $NF}')" \
            "in its own lock (load_preset -> setComponentState -> restartComponent; $stack)"
    else
        fail "VST3: loading \"$2\" in Ardour did not finish in a minute (Ardour's main thread: $stack)"
    fi
    return 1
}

check_factory_presets() { # base-session
    local base="$1" files="$build/factory-presets" preset="Drum Bus Punch"
    local folder="$HOME/.vst3/presets/MOLV Audio/MOLV GRUX!"
    echo "== Factory presets"
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$files/"*.vstpreset "$folder/"

    local expected listed
    expected="$(cd "$files" && ls -- *.vstpreset | sed 's/\.vstpreset$//' | LC_ALL=C sort)"
    local session="$work/presets-list"
    rm -rf "$session"
    cp -R "$base" "$session"
    presets_step list "$session" grux
    for format in VST3 LV2; do
        listed="$(sed -n "s/^preset $format //p" "$work/logs/lua-list-presets-list.log" | LC_ALL=C sort)"
        if [ "$listed" = "$expected" ]; then
            pass "$format: Ardour lists the $(wc -l <<<"$expected") factory presets"
        else
            fail "$format: Ardour lists the presets '$(tr '\n' ',' <<<"$listed")'," \
                "expected '$(tr '\n' ',' <<<"$expected")'"
        fi
    done

    "$grux_host" render "$work/material.wav" "$work/preset-reference.wav" --plugin "$vst3" \
        --preset "$files/$preset.vstpreset" --compensate-latency >/dev/null

    # The LV2's ports by index, and the preset's values by parameter ID as
    # its VST3 file's state holds them.
    local ports values
    ports="$("$grux_host" info --plugin "$HOME/.lv2/GRUX.lv2" | awk '$2 ~ /^sym:/ { print $1, substr($2, 5) }')"
    values="$(grep -ao 'id="[A-Za-z]*" value="[-0-9.]*"' "$files/$preset.vstpreset" |
        sed 's/id="\(.*\)" value="\(.*\)"/\1 \2/')"

    for format in LV2 VST3; do
        session="$work/presets-$format"
        rm -rf "$session"
        cp -R "$base" "$session"
        if [ "$format" = VST3 ]; then
            load_vst3_preset "$session" "$preset" || continue
        else
            presets_step load "$session" grux "$format" "$preset"
        fi
        local log="$work/logs/lua-load-presets-$format.log"
        if [ "$format" = LV2 ]; then
            local wrong
            wrong="$(awk 'FILENAME == ARGV[1] { id[$1] = $2; next }
                          FILENAME == ARGV[2] { want[$1] = $2; next }
                          $1 == "value" && ($2 in id) && (id[$2] in want) {
                              seen++
                              if ($3 + 0 != want[id[$2]] + 0) print id[$2] "=" $3 " (not " want[id[$2]] ")"
                          }
                          END { if (seen != length(want)) print seen + 0 " of " length(want) " ports read" }' \
                <(echo "$ports") <(echo "$values") "$log")"
            if [ -z "$wrong" ]; then
                pass "LV2: loading \"$preset\" in Ardour sets every port to its value"
            else
                fail "LV2: after loading \"$preset\" in Ardour: $(tr '\n' ' ' <<<"$wrong")"
            fi
        fi
        exported_check "$format: with \"$preset\" loaded in Ardour, the export equals grux-host render --preset" \
            "$session" "$work/presets-$format.wav" compare_audio "$work/preset-reference.wav" "$length"
    done
}
