"""Checks the factory preset generator: the stream encoding against hand-made
bytes, and every generated preset decoded back into the saved-state tree."""

import importlib.util
import json
import os
import shutil
import struct
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
SCRIPT = os.path.join(ROOT, "tools", "make_presets.py")
SOURCES = os.path.join(ROOT, "resources", "presets")

_spec = importlib.util.spec_from_file_location("make_presets", SCRIPT)
mp = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mp)

AMOUNTS = ["Level", "Pan", "Frequency Start", "Frequency End", "Ratio", "Speed", "Wave",
           "Feedback", "Release 1", "Release 2", "Algorithm"]

# resource base -> (saved version, selected pattern)
PROGRAMS = {
    "preset1_Taiko": ("0.1.6", 0), "presetAcid": ("0.1.6", 0),
    "presetAntimatter": ("1.1.3", 3), "presetBlank_Slate": ("0.1.6", 0),
    "presetBuzz_Cut": ("0.1.6", 0), "presetChance": ("1.1.3", 0),
    "presetChiptune": ("0.1.6", 0), "presetDivisions": ("0.1.6", 0),
    "presetFMHouse": ("0.1.6", 0), "presetHeist": ("0.1.6", 0),
    "presetHouse": ("0.1.6", 0), "presetIDMHop": ("0.1.6", 3),
    "presetLoopy": ("0.1.6", 0), "presetQK808": ("0.1.6", 0),
    "presetMD_Click_Clack": ("1.1.1", 0), "presetMD_Plastik": ("1.1.1", 0),
    "presetMD_Poison": ("1.1.1", 0), "presetMD_Tribal_Ping": ("1.1.1", 0),
    "presetMD_Turbo_Nutter": ("1.1.1", 0), "presetMarching_Robots": ("0.1.6", 0),
    "presetPlinky": ("0.1.6", 0), "presetPoly_Ascend": ("0.1.6", 0),
    "presetPunchy": ("0.1.6", 0), "presetTeikoku": ("0.1.6", 0),
    "presetTrance_lead": ("0.1.6", 0), "presetTuned": ("0.1.6", 0),
    "presetVroom_Vroom": ("0.1.6", 0),
}


# --- an independent reader of the value-tree stream --------------------------

class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def byte(self):
        self.pos += 1
        return self.data[self.pos - 1]

    def cint(self):
        head = self.byte()
        n = head & 0x7F
        value = int.from_bytes(self.data[self.pos:self.pos + n], "little")
        self.pos += n
        return -value if head & 0x80 else value

    def cstr(self):
        end = self.data.index(b"\x00", self.pos)
        text = self.data[self.pos:end].decode("utf-8")
        self.pos = end + 1
        return text

    def var(self):
        size = self.cint()
        start = self.pos
        kind = self.byte()
        if kind == 1:
            value = struct.unpack_from("<i", self.data, self.pos)[0]
        elif kind == 4:
            value = struct.unpack_from("<d", self.data, self.pos)[0]
        elif kind == 5:
            raw = self.data[self.pos:start + size]
            assert raw.endswith(b"\x00"), "string without its zero byte"
            value = raw[:-1].decode("utf-8")
        else:
            raise AssertionError("unexpected var type %d" % kind)
        self.pos = start + size
        return value

    def node(self):
        kind = self.cstr()
        props = [(self.cstr(), self.var()) for _ in range(self.cint())]
        children = [self.node() for _ in range(self.cint())]
        return kind, props, children


def decode(data):
    reader = Reader(data)
    tree = reader.node()
    assert reader.pos == len(data), "trailing bytes"
    return tree


def is_float32(value):
    return mp.float32(value) == value


class EncodingTest(unittest.TestCase):
    def test_compressed_int(self):
        for value, expected in [(0, b"\x00"), (1, b"\x01\x01"), (300, b"\x02\x2c\x01"),
                                (-1, b"\x81\x01"), (65536, b"\x03\x00\x00\x01")]:
            with self.subTest(value=value):
                self.assertEqual(mp.compressed_int(value), expected)

    def test_values(self):
        for value, expected in [
                (0.5, b"\x01\x09\x04" + b"\x00" * 6 + b"\xe0\x3f"),
                (-2.0, b"\x01\x09\x04" + b"\x00" * 7 + b"\xc0"),
                (7, b"\x01\x05\x01\x07\x00\x00\x00"),
                ("ab", b"\x01\x04\x05ab\x00"),
                ("", b"\x01\x02\x05\x00"),
                (True, b"\x01\x01\x02")]:
            with self.subTest(value=value):
                self.assertEqual(mp.encode_var(value), expected)

    def test_node(self):
        tree = mp.Node("A", [("x", 1)], [mp.Node("B")])
        expected = (b"A\x00" b"\x01\x01" b"x\x00" b"\x01\x05\x01\x01\x00\x00\x00"
                    b"\x01\x01" b"B\x00\x00\x00")
        self.assertEqual(mp.encode_node(tree), expected)

    def test_normalised_track_values_are_float32(self):
        # mask 73, speed 7, length 8 as the plug-in itself saves them
        self.assertEqual(mp._normalised(73, 0, 65535), 0.0011139085981994867)
        self.assertEqual(mp._normalised(7, 1, 10), 0.6666666865348816)
        self.assertEqual(mp._normalised(8, 1, 16), 0.46666666865348816)


def load_source(name):
    with open(os.path.join(SOURCES, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


class ValidationTest(unittest.TestCase):
    def test_bad_sources_are_rejected(self):
        def voice(v, key, value):
            return lambda d: d["voices"][v].__setitem__(key, value)

        def track(key, value):
            return lambda d: d["patterns"][0][0].__setitem__(key, value)

        cases = [
            ("short mask", track("steps", "x...x...x..."), "16 characters"),
            ("bad mask char", track("steps", "x...o...x...x..."), "16 characters"),
            ("speed 11", track("speed", 11), "speed"),
            ("length 0", track("length", 0), "length"),
            ("level > 1", voice(0, "Level", 1.5), "Level"),
            ("frequency 3002", voice(1, "Frequency Start", 3002), "Frequency Start"),
            ("off-grid pan", voice(2, "Pan", 0.505), "grid"),
            ("unknown voice key", voice(0, "Decay", 0.3), "Decay"),
            ("missing voice key", lambda d: d["voices"][0].pop("Wave"), "Wave"),
            ("unknown lane", track("mod", {"Cutoff": {"1": 0.5}}), "Cutoff"),
            ("Time in 0.1.6", track("mod", {"Time": {"1": 0.5}}), "Time"),
            ("step 17", track("mod", {"Level": {"17": 0.5}}), "17"),
            ("amount > 1", track("mod", {"Level": {"1": 1.5}}), "1.5"),
            ("15 patterns", lambda d: d["patterns"].pop(), "16 patterns"),
            ("unknown id", lambda d: d.__setitem__("paramsWithoutValue", ["VOICE7 LEVEL"]),
             "VOICE7 LEVEL"),
            ("current id as obsolete",
             lambda d: d.__setitem__("obsoleteParams", {"VOICE1 LEVEL": 1}), "current"),
            ("no value but not default",
             lambda d: d.__setitem__("paramsWithoutValue", ["VOICE1 LEVEL"]), "default"),
            ("bad version", lambda d: d.__setitem__("version", "2.0"), "version"),
            ("PATTERN 16", lambda d: d.__setitem__("PATTERN", 16), "PATTERN"),
        ]
        for label, change, message in cases:
            with self.subTest(label):
                data = load_source("presetQK808")
                change(data)
                with self.assertRaises(mp.PresetError) as caught:
                    mp.parse_preset(data)
                self.assertIn(message, str(caught.exception))

    def test_cli_fails_with_message_and_skips_unchanged_files(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        src, out = os.path.join(work, "src"), os.path.join(work, "out")
        shutil.copytree(SOURCES, src)
        self.assertEqual(mp.main(["--src", src, "--out", out]), 0)
        target = os.path.join(out, "presetQK808.bin")
        os.utime(target, (1, 1))
        self.assertEqual(mp.main(["--src", src, "--out", out]), 0)
        self.assertEqual(os.stat(target).st_mtime, 1)
        self.assertEqual(mp.main(["--src", src, "--out", out, "--check"]), 0)

        data = load_source("presetQK808")
        data["patterns"][2][1]["steps"] = "x..."
        with open(os.path.join(src, "presetQK808.json"), "w") as f:
            json.dump(data, f)
        self.assertEqual(mp.main(["--src", src, "--out", out]), 1)
        self.assertEqual(os.stat(target).st_mtime, 1)


class PresetContentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.trees = {name: decode(mp.build_preset_bytes(os.path.join(SOURCES, name + ".json")))
                     for name in mp.PRESET_ORDER}

    def test_order(self):
        self.assertEqual(mp.PRESET_ORDER[:2], ["XXpresetElectro", "XXpresetPoly_Rhythm"])
        self.assertEqual(mp.PRESET_ORDER[2:], list(PROGRAMS))
        json_files = sorted(f[:-5] for f in os.listdir(SOURCES) if f.endswith(".json"))
        self.assertEqual(json_files, sorted(mp.PRESET_ORDER))

    def parse(self, name):
        """Returns (version, params {id: value or None}, patterns) after checking structure."""
        kind, props, children = self.trees[name]
        self.assertEqual(kind, "Parameters")
        version = dict(props).get("version")
        extras = {None: [], "0.1.6": [], "1.1.1": ["Time"]}.get(version, ["Time", "Skip"])

        params_nodes, misc = children[:-1], children[-1]
        ids = []
        params = {}
        for kind, props, kids in params_nodes:
            self.assertEqual((kind, kids), ("PARAM", []))
            self.assertEqual(props[0][0], "id")
            self.assertIn([p[0] for p in props], (["id"], ["id", "value"]))
            ids.append(props[0][1])
            params[props[0][1]] = props[1][1] if len(props) == 2 else None
        self.assertEqual(ids, sorted(ids, key=lambda s: s.encode()))
        self.assertTrue(set(mp.PARAMETER_IDS) | {"LOCAL BPM"} <= set(ids))
        self.assertEqual(len(mp.PARAMETER_IDS), 97)
        self.assertTrue(all(v is None or is_float32(v) for v in params.values()))

        self.assertEqual(misc[0], "miscData")
        self.assertEqual(misc[1], [])
        patterns = []
        self.assertEqual([p[0] for p in misc[2]], ["pattern%d" % p for p in range(1, 17)])
        for _, pprops, tracks in misc[2]:
            self.assertEqual(pprops, [("trackspeed", 0), ("tracklength", 0)])
            self.assertTrue(all(isinstance(v, int) for _, v in pprops))
            self.assertEqual([t[0] for t in tracks], ["track%d" % t for t in range(1, 7)])
            pattern = []
            for t, (_, tprops, steps) in enumerate(tracks, 1):
                self.assertEqual([n for n, _ in tprops], ["mask%d" % t, "trackspeed", "tracklength"])
                self.assertEqual([s[0] for s in steps], ["step%d" % s for s in range(1, 17)])
                for _, sprops, skids in steps:
                    self.assertEqual([n for n, _ in sprops], AMOUNTS + extras)
                    self.assertEqual(skids, [])
                    self.assertTrue(all(isinstance(v, float) and is_float32(v) and 0 <= v <= 1
                                        for _, v in sprops))
                mask, speed, length = (v for _, v in tprops)
                pattern.append({"mask": round(mask * 65535), "speed": 1 + round(speed * 9),
                                "length": 1 + round(length * 15),
                                "steps": [dict(s[1]) for s in steps]})
            patterns.append(pattern)
        return version, params, patterns

    def test_every_preset_structure(self):
        no_value = 0
        for name in mp.PRESET_ORDER:
            with self.subTest(name):
                version, params, patterns = self.parse(name)
                if name in PROGRAMS:
                    self.assertEqual((version, params["PATTERN"]), PROGRAMS[name])
                selected = patterns[int(params["PATTERN"])]
                for t, track in enumerate(selected, 1):
                    for key in ("mask", "length", "speed"):
                        self.assertEqual(params["ACTIVE TRACK %d %s" % (t, key.upper())],
                                         track[key])
                self.assertTrue(20 <= params["LOCAL BPM"] <= 300)
                extra = set(params) - set(mp.PARAMETER_IDS) - {"LOCAL BPM"}
                self.assertEqual(bool(extra), name == "presetTuned")
                no_value += any(v is None for v in params.values())
                if name != "presetBlank_Slate":
                    distinct = {json.dumps(p, sort_keys=True) for p in patterns}
                    self.assertEqual(len(distinct), 16, "patterns must not be copies")
        self.assertGreaterEqual(no_value, 3)

    def test_qk808(self):
        _, params, patterns = self.parse("presetQK808")
        table = [
            (0.81, 0.5, 218.301, 50.7614, 0, 0, 0.03, 0.290106, 0.206878, 0.99, 1),
            (0.36, 0.5, 166.179, 174.655, 0.12, 0, 1, 0.0300058, 0.0403408, 0.79, 1),
            (0.19, 0.5, 1638.51, 2476.79, 0.62, 0.39, 0.62, 0.0188508, 0.0108949, 0, 0),
            (0.58, 0.41, 119.283, 90.4659, 0, 0, 0.05, 0.0255926, 0.136992, 0.99, 1),
            (0.26, 0.39, 2791.16, 2571.66, 0, 0, 0, 0.0319547, 0.0126795, 0.99, 1),
            (0.32, 0.61, 143.242, 150.001, 0.13, 0.46, 0, 0.0980403, 0.18106, 0, 1),
        ]
        suffixes = ["LEVEL", "PAN", "FREQUENCY START", "FREQUENCY END", "RATIO", "WAVE",
                    "FEEDBACK", "RELEASE1", "RELEASE2", "SPEED", "ALGO"]
        for v, row in enumerate(table, 1):
            for suffix, expected in zip(suffixes, row):
                self.assertEqual(params["VOICE%d %s" % (v, suffix)], mp.float32(expected),
                                 "VOICE%d %s" % (v, suffix))
            self.assertEqual(params["VOICE%d TOGGLE" % v], 1.0)
            self.assertEqual(params["VOICE%d SOLO" % v], 0.0)
        first = patterns[0]
        self.assertEqual([t["mask"] for t in first], [4369, 4112, 18116, 43042, 32896, 512])
        self.assertEqual({(t["speed"], t["length"]) for t in first}, {(7, 16)})
        modulated = [any(any(s.values()) for s in t["steps"]) for t in first]
        self.assertEqual(modulated, [False, False, True, True, False, False])

    def test_blank_slate_is_empty(self):
        _, params, patterns = self.parse("presetBlank_Slate")
        for pattern in patterns:
            for track in pattern:
                self.assertEqual(track["mask"], 0)
                self.assertFalse(any(any(s.values()) for s in track["steps"]))

    def test_step_times_and_skips_where_promised(self):
        for name, lane, minimum in [("presetChance", "Skip", 100),
                                    ("presetAntimatter", "Time", 20),
                                    ("presetMD_Click_Clack", "Time", 20),
                                    ("presetMD_Plastik", "Time", 20),
                                    ("presetMD_Poison", "Time", 20),
                                    ("presetMD_Tribal_Ping", "Time", 20),
                                    ("presetMD_Turbo_Nutter", "Time", 20)]:
            with self.subTest(name):
                _, _, patterns = self.parse(name)
                used = sum(1 for p in patterns for t in p for s in t["steps"] if s[lane] > 0)
                self.assertGreaterEqual(used, minimum)


if __name__ == "__main__":
    unittest.main()
