#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: small but complete examples of the
inputs they read, so fuzzing starts from the interesting shapes at once."""

import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
from make_presets import Node, encode_node  # noqa: E402


def step(values):
    names = ["Level", "Pan", "Frequency Start", "Frequency End", "Ratio", "Speed",
             "Wave", "Feedback", "Release 1", "Release 2", "Algorithm", "Time", "Skip"]
    return [(n, float(v)) for n, v in zip(names, values)]


def state(with_patterns=True, version="1.2.0", extra_params=()):
    params = [Node("PARAM", [("id", "ACTIVE TRACK 1 MASK"), ("value", 4369.0)]),
              Node("PARAM", [("id", "PATTERN"), ("value", 2.0)]),
              Node("PARAM", [("id", "VOICE1 FREQUENCY START"), ("value", 218.3)]),
              Node("PARAM", [("id", "VOICE1 LEVEL")])]
    params += [Node("PARAM", p) for p in extra_params]
    children = list(params)
    if with_patterns:
        track = Node("track1", [("mask1", 73 / 65535), ("trackspeed", 6 / 9), ("tracklength", 7 / 15)],
                     [Node("step1", step([0.5] * 13)), Node("step2", step([0.0] * 11 + [1.0, 0.25]))])
        pattern = Node("pattern3", [("trackspeed", 0), ("tracklength", 0)], [track])
        children.append(Node("miscData", [], [pattern]))
    return encode_node(Node("Parameters", [("version", version)], children))


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    states = os.path.join(here, "corpus", "state")
    write(states, "small-state.bin", state())
    write(states, "parameters-only.bin", state(with_patterns=False))
    write(states, "obsolete-and-odd-values.bin",
          state(version="0.1.6", extra_params=[[("id", "VOICE1 TUNE"), ("value", 3.0)],
                                               [("id", "VOICE2 PAN"), ("value", "text")],
                                               [("id", "VOICE3 LEVEL"), ("value", True)]]))
    write(states, "empty-root.bin", encode_node(Node("Parameters", [], [])))

    midi = os.path.join(here, "corpus", "midi")
    # playing flag, start position, then per block: event count, then (offset, length, bytes).
    write(midi, "notes.bin", bytes([1, 0, 3, 0, 3, 0x90, 60, 100, 100, 3, 0x82, 64, 90, 200, 3, 0x80, 60, 0]))
    write(midi, "channels-and-sysex.bin", bytes([0, 8, 2, 10, 6, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 20, 3, 0x96, 60, 1]))
    write(midi, "velocity-zero.bin", bytes([1, 255, 2, 5, 3, 0x95, 127, 127, 6, 3, 0x95, 127, 0]))


if __name__ == "__main__":
    main()
