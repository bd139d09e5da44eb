#!/usr/bin/env python3
"""Writes a copy of a saved state with a pattern chain added, switched on.

The state is the framework's binary value tree: a node is its type (a string ended
by a zero byte), its properties (their count, then each name and value) and its
children (their count, then each node); a count is a compressed integer (a byte
holding the number of bytes that follow, little-endian) and a value its size in
bytes, as a compressed integer, then those bytes. The chain goes into "miscData"
as <chain on="1"><entry pattern="A" bars="2"/>...</chain>.

    chained_state.py IN.bin OUT.bin A2 B1 C1
"""

import struct
import sys


def read_count(data, at):
    size = data[at] & 0x7F
    value = int.from_bytes(data[at + 1:at + 1 + size], "little")
    return (-value if data[at] & 0x80 else value), at + 1 + size


def write_count(value):
    magnitude = abs(value)
    body = magnitude.to_bytes(max(1, (magnitude.bit_length() + 7) // 8), "little") if magnitude else b""
    return bytes([len(body) | (0x80 if value < 0 else 0)]) + body


def read_string(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode("utf-8"), end + 1


def read_node(data, at):
    kind, at = read_string(data, at)
    count, at = read_count(data, at)
    properties = []
    for _ in range(count):
        name, at = read_string(data, at)
        size, at = read_count(data, at)
        properties.append((name, data[at:at + size]))
        at += size
    count, at = read_count(data, at)
    children = []
    for _ in range(count):
        child, at = read_node(data, at)
        children.append(child)
    return (kind, properties, children), at


def write_node(node):
    kind, properties, children = node
    out = kind.encode("utf-8") + b"\0" + write_count(len(properties))
    for name, value in properties:
        out += name.encode("utf-8") + b"\0" + write_count(len(value)) + value
    out += write_count(len(children))
    for child in children:
        out += write_node(child)
    return out


def int_value(number):
    return bytes([1]) + struct.pack("<i", number)


def string_value(text):
    return bytes([5]) + text.encode("utf-8") + b"\0"


def main():
    source, target, entries = sys.argv[1], sys.argv[2], sys.argv[3:]
    data = open(source, "rb").read()
    root, end = read_node(data, 0)
    if end != len(data):
        sys.exit(f"{source}: {len(data) - end} bytes after the state")

    misc = next((child for child in root[2] if child[0] == "miscData"), None)
    if misc is None:
        sys.exit(f"{source}: no miscData node")

    chain = ("chain", [("on", int_value(1))],
             [("entry", [("pattern", string_value(e[0])), ("bars", int_value(int(e[1:])))], []) for e in entries])
    misc[2][:] = [child for child in misc[2] if child[0] != "chain"] + [chain]
    open(target, "wb").write(write_node(root))


if __name__ == "__main__":
    main()
