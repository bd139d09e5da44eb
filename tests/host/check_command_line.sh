#!/usr/bin/env bash
# The command-line tools as a new user meets them: a wrong argument (a number out of
# its range, an option given twice, an output that is a folder or the preset read)
# is named, with what was wrong, under the tool's own name, on the error stream and
# with exit code 2, and touches no file; --help prints the usage and succeeds;
# programs are numbered from 0 and listed; --preset refuses a file that is no saved
# state with exit code 1 and writes nothing; and every tool command the README
# shows runs as printed.
#
#   check_command_line.sh SABRO_HOST SABRO_MIDI SABRO_SCREENSHOT PRESET_DIR README
# Needs a display for sabro-screenshot (xvfb-run).
set -euo pipefail

host="$(realpath "$1")"; midi="$(realpath "$2")"; screenshot="$(realpath "$3")"
presets="$(realpath "$4")"; readme="$(realpath "$5")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

# expect CODE TEXT COMMAND...: the command exits with CODE and prints TEXT, on the
# output stream when it succeeds, on the error stream (and nothing on the output
# stream) when it does not.
expect() {
    local code="$1" text="$2"
    shift 2
    set +e
    "$@" >out.txt 2>err.txt
    local status=$?
    set -e
    [ "$status" = "$code" ] || fail "'$*' exited with $status, not $code: $(cat out.txt err.txt)"
    if [ "$code" = 0 ]; then
        grep -qF -- "$text" out.txt || fail "'$*' printed no '$text': $(cat out.txt)"
    else
        grep -qF -- "$text" err.txt || fail "'$*' did not say '$text': $(cat err.txt)"
        [ ! -s out.txt ] || fail "'$*' printed its failure on the output stream: $(cat out.txt)"
    fi
}

# --help succeeds with the usage; a call without a command is wrong.
expect 0 "usage: sabro-host info" "$host" --help
expect 0 "usage: sabro-host info" "$host" -h
expect 0 "usage: sabro-host info" "$host" render --help
expect 0 "usage: sabro-host export-midi" "$host" export-midi --help
expect 0 "usage: sabro-midi" "$midi" --help
expect 0 "usage: sabro-host render --one-shot" "$host" render --one-shot --help
expect 0 "usage: sabro-screenshot" "$screenshot" --help
expect 2 "usage: sabro-host info" "$host"
expect 2 'sabro-host: unknown command "play"' "$host" play

# Each wrong argument, named under the name the user typed.
for name in "sabro-host export-midi" sabro-midi; do
    if [ "$name" = sabro-midi ]; then set -- "$midi"; else set -- "$host" export-midi; fi
    expect 2 "$name: --pattern needs a pattern letter A..P, not \"Q\"" "$@" --pattern Q --out x.mid
    expect 2 "$name: --pattern needs a pattern letter A..P, not \"AB\"" "$@" --pattern AB --out x.mid
    expect 2 "$name: --notes needs \"voices\" or \"gm\", not \"drums\"" "$@" --pattern A --notes drums --out x.mid
    expect 2 "$name: --out FILE.mid is required" "$@" --pattern A
    expect 2 "$name: --pattern A..P is required" "$@" --out x.mid
    expect 2 "$name: unknown option --tempo" "$@" --pattern A --tempo 120 --out x.mid
    expect 2 "$name: --out needs a value" "$@" --pattern A --out
    expect 2 "$name: --program 99 is out of range: the programs are numbered 0..26" "$@" --program 99 --pattern A --out x.mid
    expect 2 "$name: --program needs a program number, not \"one\"" "$@" --program one --pattern A --out x.mid
    expect 2 "$name: --program-name \"Nothing\" names no program" "$@" --program-name Nothing --pattern A --out x.mid
    expect 2 "near it: Trance lead" "$@" --program-name "Trance lid" --pattern A --out x.mid
    expect 2 "starts several programs' names: MD Click Clack, MD Plastik" "$@" --program-name MD --pattern A --out x.mid
    expect 2 "$name: --program, --program-name and --preset exclude each other" "$@" --program 1 --program-name Acid --pattern A --out x.mid
    expect 2 "$name: --chain: the chosen state has no pattern chain" "$@" --program 13 --chain --out x.mid
    expect 2 "$name: --chain and --bars contradict each other: the chain is written once through" "$@" --chain --bars 2 --out x.mid
done
[ ! -e x.mid ] || fail "a refused export wrote a file"

expect 2 'sabro-host render: --bpm needs a tempo of 20..300 BPM, not "fast"' "$host" render --bpm fast --out x.wav
expect 2 "sabro-host render: --program 27 is out of range" "$host" render --program 27 --out x.wav
expect 2 'sabro-host render: unexpected argument "x.wav"' "$host" render x.wav
expect 2 'sabro-host info: unexpected argument "b"' "$host" info a b

# Numbers a tool cannot play or write, and options given twice, are wrong
# arguments: each line is the message, then the call. The sample rate is one range
# of whole rates for every tool; the tempo the Standalone app's range; the bars
# from a sixteenth note up. None of them may leave a file behind.
host_render=("$host" render)
one_shot=("$host" render --one-shot --voice 1)
while IFS='|' read -r message tool arguments; do
    case "$tool" in
        render) call=("${host_render[@]}") ;;
        one-shot) call=("${one_shot[@]}") ;;
        export-midi) call=("$host" export-midi --pattern A) ;;
        midi) call=("$midi" --pattern A) ;;
        screenshot) call=("$screenshot") ;;
    esac
    read -ra extra <<<"$arguments"
    expect 2 "$message" "${call[@]}" "${extra[@]}"
    [ -z "$(ls -A refused* 2>/dev/null)" ] || fail "'${call[*]} $arguments' was refused but left $(ls refused*)"
done <<'CASES'
sabro-host render: --bpm needs a tempo of 20..300 BPM, not "1e9"|render|--bpm 1e9 --out refused.wav
sabro-host render: --bpm needs a tempo of 20..300 BPM, not "19.99"|render|--bpm 19.99 --out refused.wav
sabro-host render: --bpm needs a tempo of 20..300 BPM, not "0x78"|render|--bpm 0x78 --out refused.wav
sabro-host render: --sample-rate needs a rate of 8000..384000 Hz, not "1e12"|render|--sample-rate 1e12 --out refused.wav
sabro-host render: --sample-rate needs a rate of 8000..384000 Hz, not "1"|render|--sample-rate 1 --out refused.wav
sabro-host render: --sample-rate needs a rate of 8000..384000 Hz, not "8000000"|render|--sample-rate 8000000 --out refused.wav
sabro-host render: --sample-rate needs a rate of 8000..384000 Hz, not "44100.5"|render|--sample-rate 44100.5 --out refused.wav
sabro-host render --one-shot: --sample-rate needs a rate of 8000..384000 Hz, not "44100.5"|one-shot|--sample-rate 44100.5 --out refused.wav
sabro-host render --one-shot: --sample-rate needs a rate of 8000..384000 Hz, not "48e3"|one-shot|--sample-rate 48e3 --out refused.wav
sabro-host render: --bars needs a number of bars from 0.0625 (a sixteenth note) to 200, not "1e9"|render|--bars 1e9 --out refused.wav
sabro-host render: --bars needs a number of bars from 0.0625 (a sixteenth note) to 200, not "1e-300"|render|--bars 1e-300 --out refused.wav
sabro-host render: --bars needs a number of bars from 0.0625 (a sixteenth note) to 200, not "200.5"|render|--bars 200.5 --out refused.wav
sabro-host render: --note 1:60:100:-1 lies outside the render (PPQ 0 to 10)|render|--bars 2 --note 1:60:100:-1 --out refused.wav
sabro-host render: --note 1:60:100:10 lies outside the render (PPQ 0 to 10)|render|--bars 2 --note 1:60:100:10 --out refused.wav
sabro-host render: --note 1:60:100:1.5 lies outside the render (PPQ 2 to 6)|render|--bars 0.5 --start-ppq 2 --note 1:60:100:1.5 --out refused.wav
sabro-host render: --bpm is given more than once|render|--bpm 120 --bpm 130 --out refused.wav
sabro-host render: --out is given more than once|render|--out refused.wav --out refused2.wav
sabro-host render: --stems is given more than once|render|--stems --stems --out refused.wav
sabro-host render: --program is given more than once|render|--program 1 --program 2 --out refused.wav
sabro-host render: --one-shot is given more than once|render|--one-shot --one-shot --voice 1 --out refused.wav
sabro-host render --one-shot: --voice is given more than once|one-shot|--voice 2 --out refused.wav
sabro-host render --one-shot: --sample-rate is given more than once|one-shot|--sample-rate 48000 --sample-rate 44100 --out refused.wav
sabro-host render --one-shot: --waveform and --out name the same file|one-shot|--waveform refused.wav --out refused.wav
sabro-host export-midi: --pattern is given more than once|export-midi|--pattern B --out refused.mid
sabro-midi: --notes is given more than once|midi|--notes gm --notes voices --out refused.mid
sabro-midi: --preset is given more than once|midi|--preset a.bin --preset b.bin --out refused.mid
sabro-host render: --chain renders the chain from bar 0 to its end; it contradicts --bars and --start-ppq|render|--chain --bars 2 --out refused.wav
sabro-host render: --chain renders the chain from bar 0 to its end; it contradicts --bars and --start-ppq|render|--chain --start-ppq 8 --out refused.wav
sabro-host render: --chain needs --preset FILE, a saved state with a pattern chain: factory programs have none|render|--chain --program 13 --out refused.wav
sabro-host export-midi: --chain and --pattern contradict each other: the chain chooses the patterns|export-midi|--chain --out refused.mid
sabro-midi: --chain and --pattern contradict each other: the chain chooses the patterns|midi|--chain --out refused.mid
sabro-screenshot: --toggle-step is given more than once|screenshot|--toggle-step 1:1 --toggle-step 1:2 --out refused.png
sabro-screenshot: --size is given more than once|screenshot|--size 1000x750 --size 1069x802 --out refused.png
CASES

# An --out (or --waveform, or a stem) that names an existing folder is refused and
# the folder stays, even an empty one that a file could replace.
mkdir -p folder folder-aux1.wav
while IFS='|' read -r message arguments; do
    read -ra call <<<"$arguments"
    expect 2 "$message" "${call[@]/#@host/$host}"
    [ -d folder ] && [ -d folder-aux1.wav ] || fail "'$arguments' removed a folder it was to write"
done <<CASES
sabro-host render: --out $work/folder is a folder, not a file|@host render --bars 1 --out folder
sabro-host render: --stems would write $work/folder-aux1.wav, which is a folder|@host render --bars 1 --stems --out folder.wav
sabro-host render --one-shot: --out $work/folder is a folder, not a file|@host render --one-shot --voice 1 --out folder
sabro-host render --one-shot: --waveform $work/folder is a folder, not a file|@host render --one-shot --voice 1 --waveform folder --out refused.wav
sabro-host export-midi: --out $work/folder is a folder, not a file|@host export-midi --pattern A --out folder
sabro-midi: --out $work/folder is a folder, not a file|$midi --pattern A --out folder
sabro-screenshot: --out $work/folder is a folder, not a file|$screenshot --out folder
CASES
[ ! -e refused.wav ] && [ ! -e folder.wav ] || fail "a refused call wrote a file"

# What the ranges take at their ends, and the options meant to repeat.
expect 0 "at 8000 Hz" "$host" render --bpm 300 --bars 0.0625 --sample-rate 8000 --out low.wav
expect 0 "20 BPM" "$host" render --bpm 20 --bars 0.0625 --sample-rate 384000 --block 4096 --out high.wav
expect 0 "Notes:       2" "$host" render --bars 1 --note 1:60:100:0 --note 2:60:100:5.9 --out notes.wav
expect 0 "(voice 1, " "$host" render --one-shot --voice 1 --sample-rate 384000 --out rate.wav
expect 0 "(1069 x 802)" "$screenshot" --choke-group 1:1 --choke-group 2:1 --step-repeats 1:1:2 --step-repeats 1:2:3 \
    --step-condition 1:1:fill --step-condition 1:3:first --out repeats.png
expect 0 "(1069 x 802)" "$screenshot" --readout "6:Release 2" --out readout.png
expect 0 "(1069 x 802)" "$screenshot" --even-hits 6:16:15 --out even-hits.png

# --set turns host parameters by their plain values after the program has loaded,
# and refuses a parameter the plug-in lacks or a value outside its range.
expect 2 'sabro-host render --one-shot: --set: the plug-in has no parameter "VOICE7 DRIVE"' "$host" render --one-shot --voice 1 --set "VOICE7 DRIVE=1" --out refused.wav
expect 2 "sabro-host render --one-shot: --set: VOICE1 DRIVE takes 0..1, not 3" "$host" render --one-shot --voice 1 --set "VOICE1 DRIVE=3" --out refused.wav
expect 2 'sabro-host render --one-shot: --set needs ID=VALUE (a host parameter and its plain value), not "VOICE1 DRIVE"' "$host" render --one-shot --voice 1 --set "VOICE1 DRIVE" --out refused.wav
expect 2 'sabro-screenshot: --filter-page needs a voice 1..6, not "7"' "$screenshot" --filter-page 7 --out refused.png
[ ! -e refused.wav ] && [ ! -e refused.png ] || fail "a refused --set or --filter-page wrote a file"
expect 0 "(voice 1, " "$host" render --one-shot --voice 1 --out plain.wav
expect 0 "(voice 1, " "$host" render --one-shot --voice 1 --set "VOICE1 FILTER MODE=1" --set "VOICE1 FILTER CUTOFF=300" --set "VOICE1 DRIVE=0.6" --out shaped.wav
! cmp -s plain.wav shaped.wav || fail "--set left the hit as it was"
expect 0 "(1069 x 802)" "$screenshot" --set "VOICE2 FILTER MODE=2" --filter-page 2 --filter-page 6 --out filter-page.png

# The programs, numbered from 0; a unique start of a name picks its program.
expect 0 "  0  1 Taiko" "$host" programs
grep -qx " 13  QK808" out.txt || fail "QK808 is not listed as program 13: $(cat out.txt)"
[ "$(grep -c '^ *[0-9]\+  ' out.txt)" = 27 ] || fail "not 27 programs listed: $(cat out.txt)"
expect 0 "numbered from 0" "$host" info
expect 0 "trance.mid" "$host" export-midi --program-name "trance" --pattern A --out trance.mid
expect 0 "24.mid" "$host" export-midi --program 24 --pattern A --out 24.mid
cmp -s trance.mid 24.mid || fail "--program-name \"trance\" did not pick program 24, Trance lead"

# sabro-screenshot: sizes and crops the window does not take are refused, with the range.
expect 2 'sabro-screenshot: --size needs WIDTHxHEIGHT in pixels, such as 1264x948, not "abc"' "$screenshot" --size abc --out s.png
expect 2 "sabro-screenshot: --size 100x100 is outside the window's sizes, 821x616 to 1706x1279" "$screenshot" --size 100x100 --out s.png
expect 2 "sabro-screenshot: --size 1800x1350 is outside the window's sizes" "$screenshot" --size 1800x1350 --out s.png
expect 2 "sabro-screenshot: --size 1000x800 breaks the window's proportions: at 1000 wide it is 750 high" "$screenshot" --size 1000x800 --out s.png
expect 2 "sabro-screenshot: --crop 0,0,5000,5000 reaches beyond the 1069x802 window" "$screenshot" --crop 0,0,5000,5000 --out s.png
expect 2 'sabro-screenshot: --crop needs X,Y,WIDTH,HEIGHT in pixels (width and height at least 1), not "0,0,0,5"' "$screenshot" --crop 0,0,0,5 --out s.png
expect 2 'sabro-screenshot: --lane "Pitch" names no lane; the lanes are Gates, Delay' "$screenshot" --lane Pitch --out s.png
expect 2 'sabro-screenshot: --toggle-step needs TRACK:STEP (track 1..6, step 1..16), not "7:1"' "$screenshot" --toggle-step 7:1 --out s.png
expect 2 'sabro-screenshot: --even-hits needs TRACK:HITS:ROTATION (track 1..6, hits 0..16, rotation 0..15), not "1:17:0"' "$screenshot" --even-hits 1:17:0 --out s.png
expect 2 'sabro-screenshot: --even-hits needs TRACK:HITS:ROTATION' "$screenshot" --even-hits 1:3 --out s.png
expect 2 "sabro-screenshot: --play-beats needs --standalone" "$screenshot" --play-beats 2 --out s.png
expect 1 "sabro-screenshot: --menu needs a display" env -u DISPLAY "$screenshot" --menu "Sequencer settings" --out m.png
[ ! -e m.png ] || fail "sabro-screenshot --menu without a display wrote a file"
expect 2 "sabro-screenshot: --chain needs 1 to 64 entries, each a pattern's letter A..P and its bars 1..16" "$screenshot" --chain "A2 Q1" --out s.png
expect 2 'sabro-screenshot: --readout needs VOICE:KNOB (voice 1..6, a knob by its name: Level, Pan,' "$screenshot" --readout 2:Algorithm --out s.png
expect 2 'sabro-screenshot: --readout needs VOICE:KNOB' "$screenshot" --readout 7:Level --out s.png
expect 2 'sabro-screenshot: --learn needs CONTROL:CHANNEL:NUMBER (channel 1..16, controller 0..119), not "Swing:1:120"' "$screenshot" --learn Swing:1:120 --out s.png
expect 2 'sabro-screenshot: --learn: no control of the window learns by the title "Voice 1 Algorithm"' "$screenshot" --learn "Voice 1 Algorithm:1:7" --out s.png
expect 2 'sabro-screenshot: --menu: no control of the window has the title "Nothing"' "$screenshot" --menu Nothing --out s.png
expect 2 "sabro-screenshot: --program 27 is out of range" "$screenshot" --program 27 --out s.png
[ ! -e s.png ] || fail "a refused screenshot wrote a file"
expect 0 "(1000 x 750)" "$screenshot" --size 1000x750 --out s.png
expect 0 "(1069 x 2)" "$screenshot" --crop 0,800,1069,2 --out s.png

# --preset: random bytes, an empty file and a truncated preset are no saved state;
# nothing is written. A whole preset exports and renders what its program does.
cp "$presets/presetHouse.bin" house.bin
head -c 1000 /dev/urandom >random.bin
: >empty.bin
head -c "$(( $(stat -c %s house.bin) / 2 ))" house.bin >truncated.bin
for bad in random.bin:"holds no whole saved state" empty.bin:"is empty, not a saved state" truncated.bin:"holds no whole saved state"; do
    file="${bad%%:*}"; reason="${bad#*:}"
    expect 1 "sabro-host export-midi: $work/$file $reason" "$host" export-midi --preset "$file" --pattern A --out bad.mid
    expect 1 "sabro-midi: $work/$file $reason" "$midi" --preset "$file" --pattern A --out bad.mid
    expect 1 "sabro-host render: $work/$file $reason" "$host" render --preset "$file" --bars 1 --out bad.wav
    [ ! -e bad.mid ] && [ ! -e bad.wav ] || fail "a refused preset $file left a file"
done
# An --out that names the --preset file would write over the state it was read from.
while IFS='|' read -r name call; do
    read -ra arguments <<<"$call"
    expect 2 "$name: --out and --preset name the same file, $work/house.bin" "$host" "${arguments[@]}" --preset house.bin --out house.bin
    cmp -s house.bin "$presets/presetHouse.bin" || fail "'$call --preset house.bin --out house.bin' wrote over the preset"
done <<'CASES'
sabro-host render|render --bars 1
sabro-host render --one-shot|render --one-shot --voice 1
sabro-host export-midi|export-midi --pattern A
CASES
expect 0 "preset.mid (pattern A" "$host" export-midi --preset house.bin --pattern A --out preset.mid
expect 0 "program.mid (pattern A" "$host" export-midi --program-name House --pattern A --out program.mid
cmp -s preset.mid program.mid || fail "the preset file does not export what its program does"
expect 0 "Program:     house" "$host" render --preset house.bin --bars 1 --out preset.wav

# Song positions no song reaches play or stay silent; they never take the tool down.
for far in 1e300 -1e300 7e16 1.7976931348623157e308; do
    expect 0 "Program:" "$host" render --start-ppq "$far" --bars 1 --out far.wav
done

# A voice's hit as a WAV file, through sabro-host render --one-shot.
oneShot=(sabro-host render --one-shot)
expect 2 "${oneShot[*]}: --voice needs a voice 1..6, not \"7\"" "$host" render --one-shot --voice 7 --out x.wav
expect 2 "${oneShot[*]}: --voice 1..6 is required" "$host" render --one-shot --out x.wav
expect 2 "${oneShot[*]}: --out FILE.wav is required" "$host" render --one-shot --voice 2
expect 2 "${oneShot[*]}: --sample-rate needs a rate of 8000..384000 Hz, not \"fast\"" "$host" render --one-shot --voice 2 --sample-rate fast --out x.wav
expect 2 "${oneShot[*]}: unknown option --bars" "$host" render --one-shot --voice 2 --bars 4 --out x.wav
expect 0 "kick.wav (voice 1, " "$host" render --one-shot --voice 1 --preset house.bin --out kick.wav
[ -s kick.wav ] || fail "render --one-shot wrote no file"

# Every sabro-* command the README shows runs as printed (from the build folder's
# tools, in a home of this check's own; "my-kit.bin" and the user preset in slot 1
# are saved states, "my-song.bin" one with a pattern chain).
cp house.bin my-kit.bin
python3 "$(dirname "$0")/chained_state.py" house.bin my-song.bin A2 B1 C1 D4
mkdir -p "$work/home/Documents/Sabro Kirune Presets"
cp house.bin "$work/home/Documents/Sabro Kirune Presets/QK1presetUser 1.bin"
count=0
while IFS= read -r line; do
    command="${line#    }"
    command="${command#xvfb-run -a }"
    command="${command//build\/tools\//$(dirname "$host")/}"
    HOME="$work/home" eval "$command" >/dev/null 2>err.txt || fail "the README's '$line' fails: $(cat err.txt)"
    count=$((count + 1))
done < <(grep -E '^    (xvfb-run -a )?build/tools/sabro-' "$readme")
[ "$count" -ge 8 ] || fail "only $count tool commands found in the README"

echo "command line: OK ($count README commands)"
