#!/usr/bin/env python3
"""Plays the drum machine on a real JACK server and keeps what it played.

Starts its own server (jackd's dummy backend: a real-time server without a sound
card, 48 kHz) for each period size, runs the scenarios below against it, and stops
every server and client it started, whatever happens. Each scenario records the
plug-in's outputs with sabro-jack-probe, which also logs JACK's transport and the
MIDI it forwards, all in JACK's frame time; SabroJackChecks compares the
recordings with the plug-in's own offline rendering afterwards.

  lv2-P          the LV2 in jalv, transport from JACK: jack_transport as timebase
                 master at 120 BPM plays from bar 1, changes the tempo to 100 BPM and
                 relocates while rolling
  lv2-alone-P    the LV2 in jalv with no timebase master (JACK's transport gives only
                 its frame): plays, relocates inside a beat while rolling, stops
  standalone-P   the Standalone app on JACK with its own transport: play (the space
                 bar, sent to its window), record
  clock-P        the Standalone app following jack_midi_clock, which follows JACK's
                 transport through start, stop and continue; the clock passes
                 through the probe, with a random delay per message in the jittered
                 run
  midi-out-P     the Standalone app on JACK with its own transport and its hits sent
                 as MIDI: the notes jack_midi_dump records from its "MIDI out" port
                 are checked here against what sabro-midi exports for the same bars
                 of the same state (note for note, the first note-on as tick 0)
  lv2-midi-out-P the LV2 in jalv with no timebase master, its hits sent as MIDI (jalv
                 loads the state with the setting): jack_midi_dump records its MIDI
                 out for SabroJackChecks to set against sabro-midi's export
  learn-lv2-P    the LV2 in jalv, loaded with a state that has controllers learnt: the
                 probe sends one of them into its MIDI in while it plays (voice 1's level
                 to 0)
  learn-app-P    the same in the Standalone app, which is then closed by its window and
                 saves its state again: its settings must still hold the mappings
  bench-P.json   sabro-jack-bench: the plug-in's time per period and the xruns

A fault of JACK (the server does not start or goes away, a port is missing, a
JACK tool fails, xruns spoil a run) is told apart from a fault of the plug-in (jalv
or the app ends, or the checks find wrong sound). A run spoiled by JACK is repeated
on a fresh server, up to twice; a plug-in fault is never repeated. A machine that
cannot keep periods of 64 frames (1.33 ms; a virtual machine whose host is busy may
not) leaves those runs spoiled by xruns in all three tries: they are marked so (a
file "spoiled" in their folder, which SabroJackChecks reports as a skipped check)
and the stage goes on. At 256 frames a run spoiled three times fails the stage.

    run_jack.py --probe EXE --bench EXE --app EXE --lv2 BUNDLE --midi-tool EXE --close-window EXE
                --preset FILE --out FOLDER
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path
from xml.etree import ElementTree

RATE = 48000
LV2_URI = "https://orb-co.example/plugins/sabro-kirune"
APP_CLIENT = "Sabro Kirune"
SERVER_NAME = f"sabro-jack-{os.getpid()}"
# Recorded: the main pair and the left channel of each voice's bus (its mono sum is on both).
LV2_PORTS = ["audio_out_1", "audio_out_2"] + [f"audio_out_{3 + 2 * k}" for k in range(6)]
APP_PORTS = ["Main L", "Main R"] + [f"Aux {k} L" for k in range(1, 7)]

CLOCK_SECONDS = float(os.environ.get("SABRO_JACK_CLOCK_SECONDS", "90"))
# A comma-separated list of scenario labels (lv2-64, clock-256, ...) runs only those.
ONLY = [label for label in os.environ.get("SABRO_JACK_ONLY", "").split(",") if label]
TRIES = 3
# Periods whose runs may end spoiled by xruns without failing the stage.
SPOILABLE_PERIODS = {64}


class JackFault(Exception):
    """JACK itself failed: worth one more try on a fresh server."""


class XrunsSpoiled(JackFault):
    """Xruns left too little of a run to check: the machine could not keep JACK's period."""


class PluginFault(Exception):
    """The plug-in (in jalv or the app) failed: never repeated."""


def jack_environment(**extra):
    env = dict(os.environ)
    env["JACK_NO_START_SERVER"] = "1"
    env["JACK_DEFAULT_SERVER"] = SERVER_NAME
    env.update(extra)
    return env


class Processes:
    """Everything started here, ended by its own pid in reverse order."""

    def __init__(self):
        self.started = []

    def start(self, label, arguments, log, **kwargs):
        kwargs.setdefault("env", jack_environment())
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        handle = open(log, "w")
        process = subprocess.Popen(arguments, stdout=handle, stderr=subprocess.STDOUT, start_new_session=True, **kwargs)
        process.label = label
        process.log = Path(log)
        self.started.append(process)
        return process

    def stop(self, process, grace=5.0, first=signal.SIGTERM):
        if process.poll() is None:
            try:
                os.kill(process.pid, first)
            except ProcessLookupError:
                pass
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                os.kill(process.pid, signal.SIGKILL)
                process.wait()
        if process in self.started:
            self.started.remove(process)

    def stop_all(self):
        for process in reversed(list(self.started)):
            self.stop(process, grace=3.0)


def tail(path, lines=15):
    try:
        return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return ""


def jack_ok(*arguments, timeout=10):
    result = subprocess.run(list(arguments), env=jack_environment(), capture_output=True, text=True, timeout=timeout)
    return result.returncode == 0, result.stdout + result.stderr


class Server:
    def __init__(self, processes, period, folder):
        self.processes = processes
        self.period = period
        self.folder = folder
        self.process = None

    def start(self):
        log = self.folder / f"jackd-{self.period}.log"
        # -t: a loaded machine may keep a client busy for a while before JACK gives up on it.
        self.process = self.processes.start(
            "jackd", ["jackd", "-n", SERVER_NAME, "-t", "5000", "-d", "dummy", "-r", str(RATE), "-p", str(self.period)], log)
        deadline = time.time() + 15
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise JackFault(f"the JACK server did not start (exit {self.process.returncode}):\n{tail(log)}")
            ok, _ = jack_ok("jack_lsp")
            if ok:
                return
            time.sleep(0.2)
        raise JackFault(f"the JACK server did not answer within 15 s:\n{tail(log)}")

    def check(self):
        if self.process is None or self.process.poll() is not None:
            raise JackFault(f"the JACK server went away:\n{tail(self.folder / f'jackd-{self.period}.log')}")

    def stop(self):
        if self.process is not None:
            self.processes.stop(self.process)
            self.process = None


class Transport:
    """jack_transport, fed its commands on standard input; the timebase master at 120 BPM
    unless another client is."""

    def __init__(self, processes, folder, master=True):
        self.processes = processes
        self.process = processes.start("jack_transport", ["jack_transport"], folder / "jack_transport.log",
                                       stdin=subprocess.PIPE, text=True)
        # Stopped before it moves: a transport left rolling would make a relocation
        # while rolling, which jack_transport's timebase never finishes.
        for command in ("stop",) + (("master", "tempo 120") if master else ()) + ("locate 0",):
            self.send(command)
        time.sleep(0.3)

    def send(self, command):
        if self.process.poll() is not None:
            raise JackFault(f"jack_transport ended:\n{tail(self.process.log)}")
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def close(self):
        try:
            self.send("stop")
            time.sleep(0.1)
            self.send("quit")
            self.process.stdin.close()
        except (JackFault, BrokenPipeError, OSError):
            pass
        self.processes.stop(self.process, grace=2.0)


def expect_running(process, what):
    if process.poll() is not None:
        code = process.returncode
        how = f"signal {-code}" if code < 0 else f"exit status {code}"
        raise PluginFault(f"{what} ended during the run ({how}):\n{tail(process.log, 30)}")


def start_probe(processes, args, folder, ports, seconds, extra=(), commands=False):
    arguments = [args.probe, "--name", "sabro-probe", "--out", str(folder / "rec.raw"), "--log", str(folder / "probe.log"),
                 "--seconds", str(seconds), "--ready", str(folder / "ready")]
    for port in ports:
        arguments += ["--record", port]
    arguments += list(extra)
    options = {"stdin": subprocess.PIPE, "text": True} if commands else {}
    probe = processes.start("probe", arguments, folder / "probe.out", **options)
    deadline = time.time() + 30
    while not (folder / "ready").exists():
        if probe.poll() is not None:
            raise JackFault(f"the probe could not start (exit {probe.returncode}): {tail(probe.log)}")
        if time.time() > deadline:
            raise JackFault("the probe did not get its ports connected within 30 s")
        time.sleep(0.05)
    return probe


def finish_probe(processes, probe, seconds, server, watched):
    """Waits for the recording to end while watching the server and the plug-in's host."""
    deadline = time.time() + seconds + 30
    while probe.poll() is None:
        server.check()
        for process, what in watched:
            expect_running(process, what)
        if time.time() > deadline:
            processes.stop(probe)
            raise JackFault("the probe did not finish its recording")
        time.sleep(0.1)
    if probe.returncode in (3, 4):
        raise JackFault(f"the probe met a JACK fault: {tail(probe.log)}")
    if probe.returncode != 0:
        raise JackFault(f"the probe failed (exit {probe.returncode}): {tail(probe.log)}")
    processes.stop(probe)


def disturbances(folder):
    """Where xruns and skipped cycles fell, in samples of the recording, and its length."""
    start = end = None
    marks = []
    lines = (folder / "probe.log").read_text().splitlines()
    for line in lines:
        parts = line.split()
        if parts[0] == "start":
            start = int(parts[1])
        elif parts[0] == "end":
            end = int(parts[1])
        elif parts[0] == "gap" and len(parts) >= 4:
            marks.append(int(parts[3]))
    if start is None or end is None:
        raise JackFault("the probe's log lacks its start or end")
    for line in lines:
        parts = line.split()
        if parts[0] == "xrun":
            marks.append((int(parts[1]) - start) % (1 << 32))
    recorded = (folder / "rec.raw").stat().st_size // (4 * 8)
    return recorded, [m for m in marks if m < recorded]


def check_undisturbed(folder, minimum_share, seconds_after=0.3):
    """A run that xruns leave less than minimum_share of (0.15 s before to seconds_after
    after each is not compared) counts as spoiled by JACK. Returns how many there were."""
    length, marks = disturbances(folder)
    spoiled = set()
    after = int(seconds_after * RATE)
    for mark in marks:
        spoiled.update(range(max(0, mark - 3 * RATE // 20) // 480, min(length, mark + after) // 480 + 1))
    share = 1.0 - len(spoiled) * 480 / max(1, length)
    if share < minimum_share:
        raise XrunsSpoiled(f"{len(marks)} xruns or skipped cycles left {100 * share:.0f} % of the run to check")
    return len(marks)


def write_app_settings(home, clock_source, plugin_state=None):
    config = home / ".config"
    config.mkdir(parents=True, exist_ok=True)
    outputs = "1" * 14
    (config / "Sabro Kirune.settings").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
        '  <VALUE name="audioSetup">\n'
        f'    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="Not connected" audioInputDeviceName=""'
        f' audioDeviceRate="{RATE}" audioDeviceOutChans="{outputs}"/>\n'
        '  </VALUE>\n'
        f'  <VALUE name="transportClockSource" val="{clock_source}"/>\n'
        '  <VALUE name="transportTempo" val="120.0"/>\n'
        + (f'  <VALUE name="filterState" val="{juce_base64(plugin_state)}"/>\n' if plugin_state else '')
        + '</PROPERTIES>\n')


def juce_base64_decoded(text):
    """The bytes that MemoryBlock::toBase64Encoding wrote as text."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size, _, chars = text.partition(".")
    out, bits, count = bytearray(), 0, 0
    for char in chars:
        bits |= alphabet.index(char) << count
        count += 6
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8
    return bytes(out[:int(size)])


def juce_base64(data):
    """A block of bytes as the framework's MemoryBlock::toBase64Encoding writes it."""
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    chars = []
    for i in range((len(data) * 8 + 5) // 6):
        byte, shift = (i * 6) >> 3, (i * 6) & 7
        value = data[byte] >> shift
        if byte + 1 < len(data):
            value |= data[byte + 1] << (8 - shift)
        chars.append(alphabet[value & 63])
    return f"{len(data)}." + "".join(chars)


def compressed_int(value):
    """A whole number as the framework's binary streams write it: a byte count, then the bytes."""
    raw = value.to_bytes((value.bit_length() + 7) // 8, "little")
    return bytes([len(raw)]) + raw


def tree_var(value):
    """A property's value (a text or a whole number) as the framework's binary value tree keeps it."""
    if isinstance(value, int):
        return compressed_int(5) + b"\x01" + value.to_bytes(4, "little", signed=True)
    text = value.encode() + b"\0"
    return compressed_int(len(text) + 1) + b"\x05" + text


def tree_node(kind, properties=(), children=()):
    """A node of the framework's binary value tree, with (name, value) properties."""
    return (kind.encode() + b"\0" + compressed_int(len(properties))
            + b"".join(name.encode() + b"\0" + tree_var(value) for name, value in properties)
            + compressed_int(len(children)) + b"".join(children))


def node_layout(state, node_type):
    """Where the first node of the given type lies in a saved state (the framework's binary
    value tree): where its properties' count is, where its children's count is, where it ends."""
    pos = 0

    def compressed():
        nonlocal pos
        n = state[pos] & 0x7f
        value = int.from_bytes(state[pos + 1:pos + 1 + n], "little")
        pos += 1 + n
        return value

    def string():
        nonlocal pos
        end = state.index(b"\0", pos)
        text_read = state[pos:end]
        pos = end + 1
        return text_read

    def node(skip=False):
        nonlocal pos
        kind = string()
        properties_at = pos
        for _ in range(compressed()):
            string()
            size = compressed()  # a var: its size, then as many bytes
            pos += size
        children_at = pos
        found = not skip and kind == node_type.encode()
        for _ in range(compressed()):
            inner = node(skip=skip or found)
            if inner:
                return inner
        return (properties_at, children_at, pos) if found else None

    return node()


def with_property(state, node_type, name, text):
    """A saved state with a text property added to its first node of the given type."""
    properties_at, children_at, _ = node_layout(state, node_type)
    count_size = 1 + (state[properties_at] & 0x7f)
    count = int.from_bytes(state[properties_at + 1:properties_at + count_size], "little")
    added = name.encode() + b"\0" + tree_var(text)
    return (state[:properties_at] + compressed_int(count + 1) + state[properties_at + count_size:children_at]
            + added + state[children_at:])


def with_child(state, node_type, child):
    """A saved state with a node added after the children of its first node of the given type."""
    _, children_at, end = node_layout(state, node_type)
    count_size = 1 + (state[children_at] & 0x7f)
    count = int.from_bytes(state[children_at + 1:children_at + count_size], "little")
    return state[:children_at] + compressed_int(count + 1) + state[children_at + count_size:end] + child + state[end:]


# The controllers a learnt state maps: (control, channel, number), as the plug-in saves them.
LEARNT = [("VOICE1 LEVEL", 1, 20), ("VOICE2 FILTER MODE", 1, 21)]


def learnt_state(preset):
    """The default kit with LEARNT's controllers learnt, as the plug-in saves mappings."""
    mappings = [tree_node("controller", [("control", control), ("channel", channel), ("number", number)])
                for control, channel, number in LEARNT]
    return with_child(Path(preset).read_bytes(), "miscData", tree_node("midiLearn", children=mappings))


def start_app(processes, args, folder, clock_source, plugin_state=None):
    home = folder / "home"
    shutil.rmtree(home, ignore_errors=True)
    write_app_settings(home, clock_source, plugin_state)
    app = processes.start("app", [args.app], folder / "app.log", env=jack_environment(HOME=str(home)))
    deadline = time.time() + 40
    while time.time() < deadline:
        expect_running(app, "the Standalone app")
        ok, ports = jack_ok("jack_lsp")
        if ok and f"{APP_CLIENT}:Aux 6 R" in ports and f"{APP_CLIENT}:MIDI in" in ports:
            return app
        time.sleep(0.2)
    raise JackFault(f"the app's JACK ports did not appear within 40 s:\n{tail(folder / 'app.log')}")


def app_window():
    result = subprocess.run(["xdotool", "search", "--sync", "--limit", "1", "--name", f"^{APP_CLIENT}$"],
                            capture_output=True, text=True, timeout=30)
    if result.returncode != 0 or not result.stdout.strip():
        raise PluginFault("the Standalone app's window did not appear")
    return result.stdout.split()[0]


def press_space(window):
    subprocess.run(["xdotool", "key", "--window", window, "space"], check=True, timeout=10)


def write_lv2_state(folder, state):
    """A saved state as an LV2 state folder that jalv loads with -l: the plug-in keeps its
    whole state as one string property (the framework's base64 of the saved state)."""
    folder.mkdir(parents=True, exist_ok=True)
    prefixes = ('@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n'
                '@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n'
                '@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n'
                '@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n')
    (folder / "manifest.ttl").write_text(
        prefixes + f'<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <{LV2_URI}> ;\n\trdfs:seeAlso <state.ttl> .\n')
    (folder / "state.ttl").write_text(
        prefixes + f'<>\n\ta pset:Preset ;\n\tlv2:appliesTo <{LV2_URI}> ;\n'
        f'\tstate:state [\n\t\t<{LV2_URI}:StateString> "{juce_base64(state)}"\n\t] .\n')
    return folder


def start_midi_dump(processes, folder, port):
    """jack_midi_dump writing what the port sends, each event at its absolute frame, to midi.txt."""
    dump = processes.start("jack_midi_dump", ["jack_midi_dump", "-a", "sabro-midi-dump"], folder / "midi.txt")
    deadline = time.time() + 15
    while not jack_ok("jack_connect", port, "sabro-midi-dump:input")[0]:
        expect_running(dump, "jack_midi_dump")
        if time.time() > deadline:
            raise JackFault(f"jack_midi_dump's port could not be connected to {port}")
        time.sleep(0.2)
    return dump


def play_lv2_in_jalv(processes, args, server, folder, seconds, probe_options, moves, state=None, dump_midi=False):
    """The LV2 in jalv, recorded by the probe for the given seconds while moves(transport,
    probe) drives JACK's transport through jack_transport; with a state, jalv loads it
    into the plug-in first, and with dump_midi its MIDI out goes to jack_midi_dump."""
    lv2_path = str(Path(args.lv2).resolve().parent)
    load = ["-l", str(write_lv2_state(folder / "lv2-state", state))] if state is not None else []
    host = processes.start("jalv", ["jalv", "-x", "-n", "sabro-lv2"] + load + [LV2_URI], folder / "jalv.log",
                           env=jack_environment(LV2_PATH=lv2_path), stdin=subprocess.PIPE)
    dump = None
    if dump_midi:
        deadline = time.time() + 30
        while "sabro-lv2:out" not in jack_ok("jack_lsp")[1].splitlines():
            expect_running(host, "jalv with the LV2")
            if time.time() > deadline:
                raise JackFault("jalv's MIDI out port did not appear within 30 s")
            time.sleep(0.2)
        dump = start_midi_dump(processes, folder, "sabro-lv2:out")
    probe = start_probe(processes, args, folder, [f"sabro-lv2:{p}" for p in LV2_PORTS], seconds,
                        probe_options, commands=True)
    transport = Transport(processes, folder, master=False)
    expect_running(host, "jalv with the LV2")
    time.sleep(0.5)
    moves(transport, probe)
    finish_probe(processes, probe, seconds, server, [(host, "jalv with the LV2")])
    transport.close()
    expect_running(host, "jalv with the LV2")
    if dump is not None:
        processes.stop(dump)
    processes.stop(host)
    return check_undisturbed(folder, 0.35)


def scenario_lv2(processes, args, server, folder):
    # The probe is the timebase master: jack_transport's own BBT counts whole ticks and
    # drifts, and its timebase leaves the transport starting for ever after a relocation
    # while rolling (jackd2 1.9.21). jack_transport starts, relocates and stops.
    def moves(transport, probe):
        transport.send("play")
        time.sleep(8)
        probe.stdin.write("tempo 100\n")
        probe.stdin.flush()
        time.sleep(6)
        transport.send(f"locate {30 * RATE}")
        time.sleep(6)
        transport.send("stop")

    return play_lv2_in_jalv(processes, args, server, folder, 24, ["--timebase", "120"], moves)


def scenario_lv2_alone(processes, args, server, folder):
    # No client is the timebase master: jalv passes on the frame and whether JACK rolls.
    def moves(transport, _probe):
        transport.send("play")
        time.sleep(7)
        transport.send(f"locate {20 * RATE + 3000}")
        time.sleep(6)
        transport.send("stop")

    return play_lv2_in_jalv(processes, args, server, folder, 18, [], moves)


def scenario_standalone(processes, args, server, folder):
    app = start_app(processes, args, folder, "internal")
    window = app_window()
    seconds = 18
    probe = start_probe(processes, args, folder, [f"{APP_CLIENT}:{p}" for p in APP_PORTS], seconds)
    time.sleep(0.5)
    press_space(window)
    finish_probe(processes, probe, seconds, server, [(app, "the Standalone app")])
    expect_running(app, "the Standalone app")
    processes.stop(app, first=signal.SIGINT)
    return check_undisturbed(folder, 0.35)


def midi_file_notes(path):
    """(tick, on, channel, note, velocity) of every note event of a Standard MIDI File."""
    data = Path(path).read_bytes()
    pos, events = 14, []
    for _ in range(int.from_bytes(data[10:12], "big")):
        length = int.from_bytes(data[pos + 4:pos + 8], "big")
        chunk, pos = data[pos + 8:pos + 8 + length], pos + 8 + length
        i = tick = status = 0
        while i < len(chunk):
            delta = 0
            while True:
                byte = chunk[i]
                i += 1
                delta = (delta << 7) | (byte & 0x7f)
                if not byte & 0x80:
                    break
            tick += delta
            if chunk[i] == 0xff:
                i += 3 + chunk[i + 2]
                continue
            if chunk[i] & 0x80:
                status = chunk[i]
                i += 1
            note, velocity = chunk[i], chunk[i + 1]
            i += 2
            on = status & 0xf0 == 0x90 and velocity > 0
            events.append((tick, on, (status & 15) + 1, note, velocity if on else 0))
    return sorted(events)


def scenario_midi_out(processes, args, server, folder):
    bars = 4
    state = with_property(Path(args.preset).read_bytes(), "miscData", "midiSendHits", "on")
    (folder / "state.bin").write_bytes(state)
    exported = folder / "export.mid"
    subprocess.run([args.midi_tool, "--preset", str(folder / "state.bin"), "--pattern", "A", "--bars", str(bars),
                    "--out", str(exported)], check=True, capture_output=True, timeout=60)

    app = start_app(processes, args, folder, "internal", state)
    window = app_window()
    dump = start_midi_dump(processes, folder, f"{APP_CLIENT}:MIDI out")

    # The probe records the main pair meanwhile: its log tells of xruns.
    seconds = 12
    probe = start_probe(processes, args, folder, [f"{APP_CLIENT}:{p}" for p in APP_PORTS[:2]], seconds)
    time.sleep(0.5)
    press_space(window)
    finish_probe(processes, probe, seconds, server, [(app, "the Standalone app")])
    processes.stop(dump)
    processes.stop(app, first=signal.SIGINT)
    if disturbances(folder)[1]:
        raise XrunsSpoiled("xruns during the recording of the MIDI out")

    sent = []
    for line in (folder / "midi.txt").read_text().splitlines():
        frame, _, rest = line.partition(":")
        parts = rest.split()
        if len(parts) < 3 or not frame.strip().isdigit():
            continue
        status, note, velocity = (int(p, 16) for p in parts[:3])
        on = status & 0xf0 == 0x90 and velocity > 0
        sent.append((int(frame), on, (status & 15) + 1, note, velocity if on else 0))
    if not sent:
        raise PluginFault("nothing came out of the app's MIDI out")

    # The app's transport plays from bar 1: its first note-on is tick 0; at 120 BPM a tick is 50 frames.
    origin = sent[0][0]
    end = bars * 4 * 480
    ticks = sorted((round((frame - origin) / 50), on, *rest) for frame, on, *rest in sent)
    expected = midi_file_notes(exported)
    got_on = [e for e in ticks if e[1] and e[0] < end]
    got_off = [e for e in ticks if not e[1] and e[0] <= max([e[0] for e in expected] + [0])]
    if got_on != [e for e in expected if e[1]] or got_off != [e for e in expected if not e[1]]:
        (folder / "mismatch.txt").write_text(f"sent (ticks): {ticks}\nexported: {expected}\n")
        raise PluginFault(f"the notes of the app's MIDI out differ from the export (see {folder / 'mismatch.txt'})")
    (folder / "checked").write_text(f"{len(got_on)} notes as exported\n")
    return 0


def scenario_lv2_midi_out(processes, args, server, folder):
    # The default kit with its hits sent as MIDI, loaded by jalv as a saved state; no
    # timebase master, so the song starts at JACK's frame 0. SabroJackChecks sets what
    # jack_midi_dump recorded from the plug-in's MIDI out against the export.
    bars = 7
    (folder / "bars").write_text(f"{bars}\n")
    state = with_property(Path(args.preset).read_bytes(), "miscData", "midiSendHits", "on")
    (folder / "state.bin").write_bytes(state)
    subprocess.run([args.midi_tool, "--preset", str(folder / "state.bin"), "--pattern", "A", "--bars", str(bars),
                    "--out", str(folder / "export.mid")], check=True, capture_output=True, timeout=60)

    def moves(transport, _probe):
        transport.send("play")

    xruns = play_lv2_in_jalv(processes, args, server, folder, 2 * bars + 2, [], moves, state=state, dump_midi=True)
    # The first note, as the transport starts, places all the others.
    spoil_if_disturbed(folder, first_logged(folder, lambda parts: parts[0] == "transport" and parts[2] == "1"),
                       "JACK's transport started")
    return xruns


def first_logged(folder, matches):
    """The sample of the recording at which the probe logged the first line that matches."""
    start = None
    for line in (folder / "probe.log").read_text().splitlines():
        parts = line.split()
        if parts[0] == "start":
            start = int(parts[1])
        elif start is not None and matches(parts):
            return (int(parts[1]) - start) % (1 << 32)
    raise JackFault("the probe's log lacks a line the run must have")


def spoil_if_disturbed(folder, sample, what):
    """A run whose checks hang on one moment spoiled by an xrun there (the checks leave out
    0.15 s before to 0.3 s after each, a report may come 0.1 s late) is a JACK fault."""
    if any(sample - 2 * RATE // 5 <= mark <= sample + RATE // 5 for mark in disturbances(folder)[1]):
        raise XrunsSpoiled(f"an xrun as {what}")


# Voice 1's level to 0 through its learnt controller, CC 20 on channel 1.
LEARNT_MOVE = "b01400"
LEARN_SECONDS, LEARN_MOVE_AT = 8, 4.0


def scenario_learn_lv2(processes, args, server, folder):
    # The default kit with learnt controllers, loaded by jalv as a saved state; the probe
    # sends the controller into the plug-in's MIDI in while JACK's transport rolls.
    state = learnt_state(args.preset)
    (folder / "state.bin").write_bytes(state)

    def moves(transport, probe):
        transport.send("play")
        time.sleep(LEARN_MOVE_AT)
        probe.stdin.write(f"send {LEARNT_MOVE}\n")
        probe.stdin.flush()

    xruns = play_lv2_in_jalv(processes, args, server, folder, LEARN_SECONDS, ["--midi-to", "sabro-lv2:in"], moves,
                             state=state)
    spoil_if_disturbed(folder, first_logged(folder, lambda parts: parts[0] == "out"), "the controller was sent")
    return xruns


def scenario_learn_app(processes, args, server, folder):
    # The same in the Standalone app, handed the state as its saved one and played from
    # its space bar; then closed as a person closes it, which saves its state again
    # (resaved.bin, from its settings) for SabroJackChecks to find the mappings in.
    state = learnt_state(args.preset)
    (folder / "state.bin").write_bytes(state)
    # Without a window manager the app takes a close request only if the atoms for it
    # exist before its window is made.
    processes.start("close_window", [args.close_window, "--keep-protocols"], folder / "atoms.log")
    deadline = time.time() + 10
    while "keeping" not in (folder / "atoms.log").read_text():
        if time.time() > deadline:
            raise JackFault("close_window could not keep the window manager's atoms")
        time.sleep(0.05)
    app = start_app(processes, args, folder, "internal", state)
    window = app_window()
    probe = start_probe(processes, args, folder, [f"{APP_CLIENT}:{p}" for p in APP_PORTS], LEARN_SECONDS,
                        ["--midi-to", f"{APP_CLIENT}:MIDI in"], commands=True)
    time.sleep(0.5)
    press_space(window)
    time.sleep(LEARN_MOVE_AT)
    expect_running(app, "the Standalone app")
    probe.stdin.write(f"send {LEARNT_MOVE}\n")
    probe.stdin.flush()
    finish_probe(processes, probe, LEARN_SECONDS, server, [(app, "the Standalone app")])
    expect_running(app, "the Standalone app")

    closed = subprocess.run([args.close_window, APP_CLIENT, "20"], capture_output=True, text=True, timeout=40)
    if closed.returncode != 0:
        raise PluginFault(f"the Standalone app's window could not be closed: {closed.stderr.strip()}")
    try:
        app.wait(20)
    except subprocess.TimeoutExpired:
        raise PluginFault("the Standalone app did not end within 20 s of its window's closing")
    if app.returncode != 0:
        raise PluginFault(f"the Standalone app ended with exit status {app.returncode}:\n{tail(app.log, 30)}")
    settings = ElementTree.parse(folder / "home" / ".config" / "Sabro Kirune.settings").getroot()
    saved = next((v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState"), None)
    if saved is None:
        raise PluginFault("the Standalone app saved no state into its settings on closing")
    (folder / "resaved.bin").write_bytes(juce_base64_decoded(saved))
    spoil_if_disturbed(folder, first_logged(folder, lambda parts: parts[0] == "out"), "the controller was sent")
    return check_undisturbed(folder, 0.35)


def scenario_clock(processes, args, server, folder, jitter_ms):
    (folder / "jitter-ms").write_text(f"{jitter_ms}\n")
    app = start_app(processes, args, folder, "midiClock")
    transport = Transport(processes, folder)
    clock = processes.start("jack_midi_clock", ["jack_midi_clock"], folder / "jack_midi_clock.log")
    seconds = CLOCK_SECONDS
    probe = start_probe(processes, args, folder, [f"{APP_CLIENT}:{p}" for p in APP_PORTS], seconds,
                        ["--midi-from", "jack_midi_clock:mclk_out", "--midi-to", f"{APP_CLIENT}:MIDI in",
                         "--jitter-ms", str(jitter_ms), "--seed", "20240611"])
    # Start, stop, continue and stop again through JACK's transport; the clock follows.
    # (seconds from the start of the recording, command); jack_midi_clock sends continue
    # two seconds after the transport rolls again.
    plan = [(0.5, "play"), (0.40 * seconds, "stop"), (0.45 * seconds, "play"), (0.75 * seconds, "stop"),
            (0.79 * seconds, "play")]
    begun = time.time()
    for moment, command in plan:
        time.sleep(max(0.0, begun + moment - time.time()))
        if clock.poll() is not None:
            raise JackFault(f"jack_midi_clock ended:\n{tail(clock.log)}")
        transport.send(command)
    finish_probe(processes, probe, seconds, server, [(app, "the Standalone app")])
    transport.close()
    processes.stop(clock)
    expect_running(app, "the Standalone app")
    processes.stop(app, first=signal.SIGINT)
    # The checks leave a further second out after each xrun of a clocked run.
    return check_undisturbed(folder, 0.35, seconds_after=1.3)


def run_benchmark(processes, args, server, folder):
    """The plug-in's time per period, first on the fresh server while nothing else runs."""
    output = folder / "bench.json"
    bench = processes.start("bench", [args.bench, "--seconds", str(args.bench_seconds), "--out", str(output)],
                            folder / "bench.log")
    deadline = time.time() + args.bench_seconds + 30
    while bench.poll() is None:
        server.check()
        if time.time() > deadline:
            processes.stop(bench)
            raise JackFault("the benchmark did not finish")
        time.sleep(0.2)
    if bench.returncode != 0:
        raise JackFault(f"the benchmark failed (exit {bench.returncode}):\n{tail(bench.log)}")
    print(tail(bench.log, 4), flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--app", required=True)
    parser.add_argument("--lv2", required=True)
    parser.add_argument("--midi-tool", required=True)
    parser.add_argument("--close-window", required=True)
    parser.add_argument("--preset", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--bench-seconds", type=float, default=15.0)
    args = parser.parse_args()

    out = Path(args.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)

    # Each period size: its scenarios. The clock runs split the several minutes between
    # them, both at 256 frames: at 64 the dummy backend's xruns on a shared two-core
    # machine (several a second) lose clocks on their way to the app faster than a run
    # can tell a lost clock from a fault.
    bench = lambda p, a, s, f: run_benchmark(p, a, s, f)
    plan = {
        64: [("bench-64", bench), ("lv2-64", scenario_lv2), ("lv2-alone-64", scenario_lv2_alone),
             ("standalone-64", scenario_standalone)],
        256: [("bench-256", bench), ("lv2-256", scenario_lv2), ("lv2-alone-256", scenario_lv2_alone),
              ("standalone-256", scenario_standalone), ("midi-out-256", scenario_midi_out),
              ("lv2-midi-out-256", scenario_lv2_midi_out), ("learn-lv2-256", scenario_learn_lv2),
              ("learn-app-256", scenario_learn_app),
              ("clock-256", lambda p, a, s, f: scenario_clock(p, a, s, f, 0.0)),
              ("clock-jitter-256", lambda p, a, s, f: scenario_clock(p, a, s, f, 2.0))],
    }

    processes = Processes()
    previous = {sig: signal.getsignal(sig) for sig in (signal.SIGINT, signal.SIGTERM)}

    def interrupted(sig, _frame):
        raise KeyboardInterrupt(f"signal {sig}")

    for sig in previous:
        signal.signal(sig, interrupted)

    failure = None
    spoiled = []
    try:
        for period, scenarios in plan.items():
            scenarios = [(label, scenario) for label, scenario in scenarios if not ONLY or label in ONLY]
            if not scenarios:
                continue
            server = Server(processes, period, out)
            server.start()
            for label, scenario in scenarios:
                for attempt in range(1, TRIES + 1):
                    folder = out / label
                    shutil.rmtree(folder, ignore_errors=True)
                    folder.mkdir()
                    began = time.time()
                    try:
                        server.check()
                        xruns = scenario(processes, args, server, folder)
                        print(f"JACK: {label} recorded in {time.time() - began:.0f} s"
                              + (f" ({xruns} xruns or skipped cycles, left out of the checks)" if xruns else ""), flush=True)
                        break
                    except JackFault as fault:
                        processes.stop_all()
                        if attempt == TRIES and isinstance(fault, XrunsSpoiled) and period in SPOILABLE_PERIODS:
                            (folder / "spoiled").write_text(f"{TRIES} tries: {fault}\n")
                            spoiled.append(label)
                            print(f"JACK: {label} spoiled by xruns in {TRIES} tries ({fault}); this machine cannot keep "
                                  f"{period}-frame periods now, the run's checks are skipped", flush=True)
                        elif attempt == TRIES:
                            raise
                        else:
                            print(f"JACK fault in {label}, once more on a fresh server: {fault}", flush=True)
                        server = Server(processes, period, out)
                        server.start()
                    finally:
                        # Whatever the scenario left running (all but the server) ends here.
                        for process in list(processes.started):
                            if process is not server.process:
                                processes.stop(process, grace=3.0)
            server.stop()
    except JackFault as fault:
        failure = f"JACK fault (not the plug-in's): {fault}"
    except PluginFault as fault:
        failure = f"plug-in fault: {fault}"
    except KeyboardInterrupt as stop:
        failure = f"interrupted ({stop})"
    finally:
        processes.stop_all()
        for sig, handler in previous.items():
            signal.signal(sig, handler)

    if spoiled:
        print(f"JACK: spoiled by xruns, not checked: {', '.join(spoiled)}", flush=True)

    ok, _ = jack_ok("jack_lsp", timeout=10)
    if ok:
        failure = failure or "a JACK server is still running"
    else:
        print("JACK: no server or client of the stage is left running", flush=True)

    if failure:
        print(f"FAIL: {failure}", file=sys.stderr, flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
