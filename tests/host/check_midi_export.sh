#!/usr/bin/env bash
# `sabro-host export-midi` from the command line: a factory program's pattern and a
# saved state's pattern come out as Standard MIDI Files (format 1, 480 ticks per
# quarter note, a tempo track and six voice tracks) with the expected notes; wrong
# arguments are refused.
set -euo pipefail

host="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Format, track count, division, and the note-ons per track as "channel:note" lists.
describe() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"MThd", "no header"
fmt, tracks, division = struct.unpack(">HHH", data[8:14])
print(f"format {fmt} tracks {tracks} division {division}")
pos = 14
for t in range(tracks):
    assert data[pos:pos + 4] == b"MTrk"
    length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
    chunk, pos = data[pos + 8:pos + 8 + length], pos + 8 + length
    i, status, notes = 0, 0, []
    while i < len(chunk):
        while chunk[i] & 0x80: i += 1          # delta time
        i += 1
        if chunk[i] == 0xff:                    # meta event
            n = chunk[i + 2]; i += 3 + n; continue
        if chunk[i] & 0x80: status = chunk[i]; i += 1
        data1, data2 = chunk[i], chunk[i + 1]; i += 2
        if status & 0xf0 == 0x90 and data2 > 0: notes.append(f"{(status & 15) + 1}:{data1}")
    print(f"track {t}: {len(notes)} {' '.join(sorted(set(notes)))}")
PY
}

# The default kit's pattern A (program 13, QK808): 4, 2, 6, 5, 2 and 1 hits in its bar.
"$host" export-midi --program 13 --pattern A --out "$work/qk808.mid" >/dev/null || fail "export of a program"
summary=$(describe "$work/qk808.mid")
grep -qx "format 1 tracks 7 division 480" <<<"$summary" || fail "header: $summary"
for expected in "track 1: 4 1:60" "track 2: 2 2:60" "track 3: 6 3:60" "track 4: 5 4:60" "track 5: 2 5:60" "track 6: 1 6:60"; do
    grep -qx "$expected" <<<"$summary" || fail "expected '$expected' in: $summary"
done

# The General MIDI drums, from a saved state (a factory preset's bytes as a file).
"$host" export-midi --program-name "House" --pattern A --notes gm --out "$work/house.mid" >/dev/null || fail "export with gm"
grep -q "^track 1: [0-9]* 10:36$" <<<"$(describe "$work/house.mid")" || fail "the kick as GM note 36 on channel 10"

# Over a number of bars: the passes of three bars of the default kit's pattern A.
"$host" export-midi --program 13 --pattern A --bars 3 --out "$work/qk808-3.mid" >/dev/null || fail "export of three bars"
grep -qx "track 1: 12 1:60" <<<"$(describe "$work/qk808-3.mid")" || fail "three bars of kicks: $(describe "$work/qk808-3.mid")"

# Refused: no pattern, a pattern beyond P, an unknown program, bars that are no whole count 1..200.
! "$host" export-midi --program 13 --out "$work/x.mid" >/dev/null 2>&1 || fail "no pattern accepted"
! "$host" export-midi --pattern Q --out "$work/x.mid" >/dev/null 2>&1 || fail "pattern Q accepted"
! "$host" export-midi --program-name "Nothing" --pattern A --out "$work/x.mid" >/dev/null 2>&1 || fail "unknown program accepted"
for bars in 0 201 1.5 x; do
    set +e
    "$host" export-midi --program 13 --pattern A --bars "$bars" --out "$work/x.mid" >/dev/null 2>&1
    code=$?
    set -e
    [ "$code" = 2 ] || fail "--bars $bars: exit code $code, not 2"
done
[ ! -e "$work/x.mid" ] || fail "a refused export wrote a file"

echo "export-midi: OK"
