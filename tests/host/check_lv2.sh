#!/usr/bin/env bash
# Checks the built LV2 bundle with Debian's own LV2 host tools: the manifest must
# load, and the plug-in must be an instrument with a MIDI input, a MIDI output (the
# hits sent as MIDI), no audio input, fourteen audio outputs (main and six aux buses,
# stereo, named after them) and its programs as presets.
set -euo pipefail

bundle_parent="$1"
uri="https://orb-co.example/plugins/sabro-kirune"
export LV2_PATH="$bundle_parent:/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2"

fail() { echo "FAIL: $*"; exit 1; }

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"

info=$(lv2info "$uri")
ttl="$bundle_parent/Sabro Kirune.lv2/dsp.ttl"

grep -q "Name: *Sabro Kirune" <<<"$info" || fail "name"
grep -q "Class: *Instrument Plugin" <<<"$info" || fail "not an instrument"

# Count ports whose block names both kinds.
count_ports() {
    awk -v kind="$1" '
        /Port [0-9]+:/ { if (audio && dir) n++; audio = 0; dir = 0 }
        /lv2core#AudioPort/ { audio = 1 }
        $0 ~ kind { dir = 1 }
        END { if (audio && dir) n++; print n + 0 }' <<<"$info"
}
outputs=$(count_ports "lv2core#OutputPort")
inputs=$(count_ports "lv2core#InputPort")
[ "$outputs" -eq 14 ] || fail "expected 14 audio outputs, found $outputs"
[ "$inputs" -eq 0 ] || fail "expected no audio input, found $inputs"

grep -q "midi:MidiEvent" "$ttl" || fail "the event input does not take MIDI"

# The audio outputs are named after the buses, in order, and keep their symbols.
expected="audio_out_1=Main L,audio_out_2=Main R"
for n in 1 2 3 4 5 6; do expected+=",audio_out_$((2 * n + 1))=Aux $n L,audio_out_$((2 * n + 2))=Aux $n R"; done
names=$(awk '/Port [0-9]+:/ { audio = 0 } /lv2core#AudioPort/ { audio = 1 }
             audio && /Symbol:/ { symbol = $2 } audio && /Name:/ { sub(/^[ \t]*Name:[ \t]*/, ""); printf "%s%s=%s", sep, symbol, $0; sep = "," }' <<<"$info")
[ "$names" = "$expected" ] || fail "audio port names: expected $expected, found $names"

# The event output's port block (from its "a lv2:OutputPort , atom:AtomPort" to the
# next port) carries MIDI.
awk '/a lv2:OutputPort , atom:AtomPort/ { on = 1 } on && /midi:MidiEvent/ { found = 1 } on && /\] ,|\] \./ { on = 0 }
     END { exit found ? 0 : 1 }' "$ttl" || fail "the event output does not send MIDI"

presets=$(awk '/Presets:/{on=1; next} on && /^\s*$/{on=0} on && NF{n++} END{print n+0}' <<<"$info")
[ "$presets" -eq 27 ] || fail "expected 27 presets, found $presets"

echo "LV2 bundle OK: instrument, MIDI in and out, $outputs audio outputs, $presets presets"
