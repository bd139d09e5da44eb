#!/usr/bin/env python3
"""Builds the embedded factory presets.

Every preset is kept as a readable JSON file in resources/presets/ (see the
README there for the format). This script validates those files and turns each
one into the binary value-tree stream that the plug-in restores with
setStateInformation, i.e. the exact bytes JUCE's ValueTree::writeToStream
produces for the saved state tree:

    Parameters [version]
      PARAM id= value=        one per parameter, "LOCAL BPM" and old ids,
      ...                     sorted by id
      miscData
        pattern1..16          trackspeed=0 tracklength=0 (int32)
          track1..6           mask<t> trackspeed tracklength (normalised)
            step1..16         the eleven amounts [Time] [Skip]

Usage:
    python3 tools/make_presets.py --out DIR          write DIR/<name>.bin
    python3 tools/make_presets.py --out DIR --check  only report stale files
    python3 tools/make_presets.py --list             print the file names in
                                                     resource-table order
    --stamp FILE                                     touch FILE after success

Outputs are only rewritten when their bytes change, so a build that runs this
script every time does not relink for nothing. Standard library only: the
script runs on the build host, also when the plug-in is cross-compiled.
"""

import argparse
import json
import os
import re
import struct
import sys

# Embedding order of the resource table: the two streams that are never
# offered as programs, then the programs in program-index order.
PRESET_ORDER = [
    "XXpresetElectro",
    "XXpresetPoly_Rhythm",
    "preset1_Taiko",
    "presetAcid",
    "presetAntimatter",
    "presetBlank_Slate",
    "presetBuzz_Cut",
    "presetChance",
    "presetChiptune",
    "presetDivisions",
    "presetFMHouse",
    "presetHeist",
    "presetHouse",
    "presetIDMHop",
    "presetLoopy",
    "presetQK808",
    "presetMD_Click_Clack",
    "presetMD_Plastik",
    "presetMD_Poison",
    "presetMD_Tribal_Ping",
    "presetMD_Turbo_Nutter",
    "presetMarching_Robots",
    "presetPlinky",
    "presetPoly_Ascend",
    "presetPunchy",
    "presetTeikoku",
    "presetTrance_lead",
    "presetTuned",
    "presetVroom_Vroom",
]

NUM_VOICES = 6
NUM_PATTERNS = 16
NUM_STEPS = 16

# The eleven step-modulatable voice parameters, in saved order, with the
# suffix of the host parameter each one modulates.
VOICE_PARAMS = [
    ("Level", " LEVEL"),
    ("Pan", " PAN"),
    ("Frequency Start", " FREQUENCY START"),
    ("Frequency End", " FREQUENCY END"),
    ("Ratio", " RATIO"),
    ("Speed", " SPEED"),
    ("Wave", " WAVE"),
    ("Feedback", " FEEDBACK"),
    ("Release 1", " RELEASE1"),
    ("Release 2", " RELEASE2"),
    ("Algorithm", " ALGO"),
]
VOICE_PARAM_NAMES = [name for name, _ in VOICE_PARAMS]

# Voice settings as written in a preset's "voices" list:
# key -> (parameter suffix, kind, minimum, maximum).
# kind: "bool", "int", "grid" (float on a 0.01 grid) or "float" (continuous).
VOICE_SETTINGS = {
    "Toggle": (" TOGGLE", "bool", 0, 1),
    "Solo": (" SOLO", "bool", 0, 1),
    "Level": (" LEVEL", "grid", 0.0, 1.0),
    "Pan": (" PAN", "grid", 0.0, 1.0),
    "Frequency Start": (" FREQUENCY START", "float", 20.0, 3001.0),
    "Frequency End": (" FREQUENCY END", "float", 20.0, 3001.0),
    "Ratio": (" RATIO", "grid", 0.0, 1.0),
    "Wave": (" WAVE", "grid", 0.0, 1.0),
    "Feedback": (" FEEDBACK", "grid", 0.0, 1.0),
    "Release 1": (" RELEASE1", "float", 0.0002, 1.0),
    "Release 2": (" RELEASE2", "float", 0.0002, 1.0),
    "Speed": (" SPEED", "grid", 0.0, 1.0),
    "Algorithm": (" ALGO", "int", 0, 1),
}

# Host parameter suffixes in creation order (per voice).
VOICE_SUFFIXES = [
    " TOGGLE", " SOLO", " LEVEL", " PAN", " FREQUENCY START",
    " FREQUENCY END", " RATIO", " WAVE", " FEEDBACK", " RELEASE1",
    " RELEASE2", " SPEED", " ALGO",
]
TRACK_SUFFIXES = [" MASK", " LENGTH", " SPEED"]

# Defaults of the voice parameters, by identifier suffix (without the blank).
PARAMETER_DEFAULTS = {
    "TOGGLE": 1.0, "SOLO": 0.0, "LEVEL": 0.5, "PAN": 0.5,
    "FREQUENCY START": 150.0, "FREQUENCY END": 150.0, "RATIO": 0.0,
    "WAVE": 0.0, "FEEDBACK": 0.0, "RELEASE1": 0.1, "RELEASE2": 0.1,
    "SPEED": 0.0, "ALGO": 0.0,
}

LOCAL_BPM_ID = "LOCAL BPM"

# Saved versions the plug-in has written, and the optional per-step
# properties each one carries.
STEP_EXTRAS_BY_VERSION = {
    None: (),
    "0.1.6": (),
    "1.1.1": ("Time",),
    "1.1.3": ("Time", "Skip"),
    "1.2.0": ("Time", "Skip"),
}

TOP_LEVEL_KEYS = {
    "notes", "version", "PATTERN", "LOCAL BPM", "voices",
    "paramsWithoutValue", "obsoleteParams", "patterns",
}
REQUIRED_TOP_LEVEL_KEYS = {"version", "PATTERN", "LOCAL BPM", "voices", "patterns"}
TRACK_KEYS = {"speed", "length", "steps", "mod"}
REQUIRED_TRACK_KEYS = {"speed", "length", "steps"}


def parameter_ids():
    """All 97 host parameter identifiers in creation order."""
    ids = ["PATTERN"]
    for n in range(1, NUM_VOICES + 1):
        ids += ["VOICE%d%s" % (n, s) for s in VOICE_SUFFIXES]
        ids += ["ACTIVE TRACK %d%s" % (n, s) for s in TRACK_SUFFIXES]
    return ids


PARAMETER_IDS = parameter_ids()


class PresetError(Exception):
    pass


# ---------------------------------------------------------------------------
# Binary value-tree stream
# ---------------------------------------------------------------------------

class Node:
    """A value-tree node: a type name, ordered properties and children.

    Property values: bool -> true/false, int -> 32-bit integer,
    float -> double, str -> string.
    """

    __slots__ = ("type", "properties", "children")

    def __init__(self, type_name, properties=(), children=()):
        self.type = type_name
        self.properties = list(properties)
        self.children = list(children)


def float32(x):
    """Rounds a number to the nearest 32-bit float (returned as a double)."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def compressed_int(value):
    magnitude = -value if value < 0 else value
    payload = bytearray()
    while magnitude > 0:
        payload.append(magnitude & 0xFF)
        magnitude >>= 8
    head = len(payload) | (0x80 if value < 0 else 0)
    return bytes([head]) + bytes(payload)


def c_string(text):
    return text.encode("utf-8") + b"\x00"


def encode_var(value):
    if isinstance(value, bool):
        return compressed_int(1) + (b"\x02" if value else b"\x03")
    if isinstance(value, int):
        return compressed_int(5) + b"\x01" + struct.pack("<i", value)
    if isinstance(value, float):
        return compressed_int(9) + b"\x04" + struct.pack("<d", value)
    if isinstance(value, str):
        data = c_string(value)
        return compressed_int(len(data) + 1) + b"\x05" + data
    raise TypeError("cannot encode %r" % (value,))


def encode_node(node, out=None):
    if out is None:
        out = bytearray()
        encode_node(node, out)
        return bytes(out)
    out += c_string(node.type)
    out += compressed_int(len(node.properties))
    for name, value in node.properties:
        out += c_string(name)
        out += encode_var(value)
    out += compressed_int(len(node.children))
    for child in node.children:
        encode_node(child, out)
    return out


# ---------------------------------------------------------------------------
# Validation of the JSON source
# ---------------------------------------------------------------------------

def _reject_duplicates(pairs):
    result = {}
    for key, value in pairs:
        if key in result:
            raise PresetError("duplicate key %r" % key)
        result[key] = value
    return result


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _check_number(where, value, lo, hi):
    if not _is_number(value):
        raise PresetError("%s: expected a number, got %r" % (where, value))
    if not lo <= value <= hi:
        raise PresetError("%s: %r is outside %g..%g" % (where, value, lo, hi))


def _check_int(where, value, lo, hi):
    if not isinstance(value, int) or isinstance(value, bool):
        raise PresetError("%s: expected a whole number, got %r" % (where, value))
    if not lo <= value <= hi:
        raise PresetError("%s: %r is outside %d..%d" % (where, value, lo, hi))


def _check_keys(where, obj, allowed, required):
    if not isinstance(obj, dict):
        raise PresetError("%s: expected an object" % where)
    unknown = sorted(set(obj) - allowed)
    if unknown:
        raise PresetError("%s: unknown key(s) %s" % (where, ", ".join(map(repr, unknown))))
    missing = sorted(required - set(obj))
    if missing:
        raise PresetError("%s: missing key(s) %s" % (where, ", ".join(map(repr, missing))))


def _voice_value(where, key, value):
    suffix, kind, lo, hi = VOICE_SETTINGS[key]
    if kind == "bool":
        if not isinstance(value, bool):
            raise PresetError("%s: expected true or false, got %r" % (where, value))
        return 1.0 if value else 0.0
    if kind == "int":
        _check_int(where, value, lo, hi)
        return float(value)
    _check_number(where, value, lo, hi)
    if kind == "grid" and abs(value * 100 - round(value * 100)) > 1e-6:
        raise PresetError("%s: %r is not on the 0.01 grid of this parameter" % (where, value))
    return float32(value)


def mask_from_steps(where, steps):
    if not isinstance(steps, str) or len(steps) != NUM_STEPS or set(steps) - {"x", "."}:
        raise PresetError("%s: expected 16 characters of 'x' (on) and '.' (off), got %r"
                          % (where, steps))
    return sum(1 << i for i, c in enumerate(steps) if c == "x")


def _parse_track(where, track, lanes_allowed):
    _check_keys(where, track, TRACK_KEYS, REQUIRED_TRACK_KEYS)
    _check_int(where + ".speed", track["speed"], 1, 10)
    _check_int(where + ".length", track["length"], 1, 16)
    mask = mask_from_steps(where + ".steps", track["steps"])
    steps = [dict() for _ in range(NUM_STEPS)]
    mod = track.get("mod", {})
    if not isinstance(mod, dict):
        raise PresetError("%s.mod: expected an object" % where)
    for lane, values in mod.items():
        lane_where = "%s.mod[%r]" % (where, lane)
        if lane not in lanes_allowed:
            raise PresetError("%s: unknown lane; this preset's steps have %s"
                              % (lane_where, ", ".join(lanes_allowed)))
        if not isinstance(values, dict) or not values:
            raise PresetError("%s: expected a non-empty object of step: value" % lane_where)
        for step_key, value in values.items():
            if not re.fullmatch(r"[1-9][0-9]?", step_key) or not 1 <= int(step_key) <= NUM_STEPS:
                raise PresetError("%s: step %r is not 1..16" % (lane_where, step_key))
            _check_number("%s[%s]" % (lane_where, step_key), value, 0.0, 1.0)
            if value == 0:
                raise PresetError("%s[%s]: zero amounts are left out" % (lane_where, step_key))
            steps[int(step_key) - 1][lane] = float32(value)
    return {"mask": mask, "speed": track["speed"], "length": track["length"], "steps": steps}


def parse_preset(data):
    """Validates one preset's JSON object and returns its normalised form."""
    _check_keys("preset", data, TOP_LEVEL_KEYS, REQUIRED_TOP_LEVEL_KEYS)
    if "notes" in data and not isinstance(data["notes"], str):
        raise PresetError("notes: expected a string")

    version = data["version"]
    if version not in STEP_EXTRAS_BY_VERSION:
        raise PresetError("version: %r is not one of %s"
                          % (version, ", ".join(str(v) for v in STEP_EXTRAS_BY_VERSION)))
    step_extras = STEP_EXTRAS_BY_VERSION[version]

    _check_int("PATTERN", data["PATTERN"], 0, NUM_PATTERNS - 1)
    _check_number("LOCAL BPM", data["LOCAL BPM"], 20, 999)

    params = {}
    voices = data["voices"]
    if not isinstance(voices, list) or len(voices) != NUM_VOICES:
        raise PresetError("voices: expected a list of 6 voices")
    for v, voice in enumerate(voices):
        where = "voices[%d]" % (v + 1)
        _check_keys(where, voice, set(VOICE_SETTINGS), set(VOICE_SETTINGS))
        for key, value in voice.items():
            params["VOICE%d%s" % (v + 1, VOICE_SETTINGS[key][0])] = \
                _voice_value("%s.%s" % (where, key), key, value)

    patterns = data["patterns"]
    if not isinstance(patterns, list) or len(patterns) != NUM_PATTERNS:
        raise PresetError("patterns: expected a list of 16 patterns")
    lanes_allowed = VOICE_PARAM_NAMES + list(step_extras)
    parsed_patterns = []
    for p, pattern in enumerate(patterns):
        if not isinstance(pattern, list) or len(pattern) != NUM_VOICES:
            raise PresetError("patterns[%d]: expected a list of 6 tracks" % (p + 1))
        parsed_patterns.append([
            _parse_track("patterns[%d].track%d" % (p + 1, t + 1), track, lanes_allowed)
            for t, track in enumerate(pattern)])

    selected = data["PATTERN"]
    params["PATTERN"] = float(selected)
    for t, track in enumerate(parsed_patterns[selected]):
        params["ACTIVE TRACK %d MASK" % (t + 1)] = float(track["mask"])
        params["ACTIVE TRACK %d LENGTH" % (t + 1)] = float(track["length"])
        params["ACTIVE TRACK %d SPEED" % (t + 1)] = float(track["speed"])
    assert sorted(params) == sorted(PARAMETER_IDS)

    without_value = data.get("paramsWithoutValue", [])
    if not isinstance(without_value, list):
        raise PresetError("paramsWithoutValue: expected a list of parameter ids")
    for pid in without_value:
        if not isinstance(pid, str) or not pid.startswith("VOICE") or pid not in params:
            raise PresetError("paramsWithoutValue: %r is not a voice parameter id" % (pid,))
        if without_value.count(pid) > 1:
            raise PresetError("paramsWithoutValue: %r listed twice" % pid)
        # Such a node restores the parameter's default, so the voice entry
        # must hold that default for the file to say what actually plays.
        if params[pid] != float32(PARAMETER_DEFAULTS[pid.split(" ", 1)[1]]):
            raise PresetError("paramsWithoutValue: %r restores its default %r; write that "
                              "value in the voice settings" % (pid, PARAMETER_DEFAULTS[pid.split(" ", 1)[1]]))
        params[pid] = None

    obsolete = data.get("obsoleteParams", {})
    if not isinstance(obsolete, dict):
        raise PresetError("obsoleteParams: expected an object of id: value")
    for pid, value in obsolete.items():
        if pid in PARAMETER_IDS or pid == LOCAL_BPM_ID:
            raise PresetError("obsoleteParams: %r is a current identifier" % pid)
        if not re.fullmatch(r"[A-Z][A-Z0-9 ]*", pid):
            raise PresetError("obsoleteParams: %r does not look like a parameter id" % pid)
        _check_number("obsoleteParams[%r]" % pid, value, -1e6, 1e6)
        params[pid] = float32(value)

    params[LOCAL_BPM_ID] = float32(data["LOCAL BPM"])
    return {"version": version, "step_extras": step_extras,
            "params": params, "patterns": parsed_patterns}


# ---------------------------------------------------------------------------
# Tree construction
# ---------------------------------------------------------------------------

def _normalised(value, lo, hi):
    return float32((value - lo) / (hi - lo))


def build_tree(preset):
    children = []
    for pid in sorted(preset["params"], key=lambda s: s.encode("utf-8")):
        value = preset["params"][pid]
        props = [("id", pid)]
        if value is not None:
            props.append(("value", value))
        children.append(Node("PARAM", props))

    pattern_nodes = []
    for p, pattern in enumerate(preset["patterns"]):
        track_nodes = []
        for t, track in enumerate(pattern):
            step_nodes = []
            for s, step in enumerate(track["steps"]):
                props = [(name, step.get(name, 0.0)) for name in VOICE_PARAM_NAMES]
                props += [(name, step.get(name, 0.0)) for name in preset["step_extras"]]
                step_nodes.append(Node("step%d" % (s + 1), props))
            track_nodes.append(Node("track%d" % (t + 1), [
                ("mask%d" % (t + 1), _normalised(track["mask"], 0, 65535)),
                ("trackspeed", _normalised(track["speed"], 1, 10)),
                ("tracklength", _normalised(track["length"], 1, 16)),
            ], step_nodes))
        pattern_nodes.append(Node("pattern%d" % (p + 1),
                                  [("trackspeed", 0), ("tracklength", 0)], track_nodes))
    children.append(Node("miscData", [], pattern_nodes))

    root_props = [] if preset["version"] is None else [("version", preset["version"])]
    return Node("Parameters", root_props, children)


def load_preset(path):
    try:
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f, object_pairs_hook=_reject_duplicates)
    except OSError as e:
        raise PresetError("cannot read: %s" % e.strerror)
    except ValueError as e:
        raise PresetError("not valid JSON: %s" % e)
    return parse_preset(data)


def build_preset_bytes(path):
    return encode_node(build_tree(load_preset(path)))


def default_source_dir():
    return os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        os.pardir, "resources", "presets")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Builds the factory preset state streams.")
    parser.add_argument("--out", help="directory that receives the .bin files")
    parser.add_argument("--src", default=default_source_dir(),
                        help="directory of the .json sources (default: resources/presets)")
    parser.add_argument("--check", action="store_true",
                        help="validate and report out-of-date outputs without writing")
    parser.add_argument("--list", action="store_true",
                        help="print the output file names in embedding order and exit")
    parser.add_argument("--stamp",
                        help="file to touch after a successful run (a build-system output "
                             "that changes even when no preset does)")
    args = parser.parse_args(argv)

    if args.list:
        for name in PRESET_ORDER:
            print(name + ".bin")
        return 0

    sources = {os.path.splitext(f)[0] for f in os.listdir(args.src) if f.endswith(".json")}
    failures = []
    extra = sorted(sources - set(PRESET_ORDER))
    if extra:
        failures.append("%s: not a known preset: %s" % (args.src, ", ".join(e + ".json" for e in extra)))

    stale = []
    for name in PRESET_ORDER:
        path = os.path.join(args.src, name + ".json")
        try:
            data = build_preset_bytes(path)
        except PresetError as e:
            failures.append("%s: %s" % (path, e))
            continue
        if args.out is None:
            continue
        target = os.path.join(args.out, name + ".bin")
        try:
            with open(target, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        if args.check:
            stale.append(target)
        else:
            os.makedirs(args.out, exist_ok=True)
            tmp = target + ".tmp"
            with open(tmp, "wb") as f:
                f.write(data)
            os.replace(tmp, target)

    for message in failures:
        print("make_presets: error: " + message, file=sys.stderr)
    for target in stale:
        print("make_presets: out of date: " + target, file=sys.stderr)
    if failures or stale:
        return 1
    if args.stamp and not args.check:
        with open(args.stamp, "w") as f:
            f.write("%d presets\n" % len(PRESET_ORDER))
    return 0


if __name__ == "__main__":
    sys.exit(main())
