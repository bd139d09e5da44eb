#!/usr/bin/env python3
"""Runs the drum machine in Ardour sessions, headless, and keeps what they export.

Every session is one run of Ardour's Lua session tool (session.lua beside this file)
under gdb, so a crash leaves a backtrace. A run counts as good when the script
finished its work ("SABRO: done") and the tool exited cleanly. Ardour 7.3's export
corrupts its own heap now and then, with only its bundled synth loaded too: whatever
the process does next may then crash, so every run exports once, as its last step,
and the tool often aborts afterwards while Session::destroy frees what the export
left behind.
Such a crash is tolerated, but only after the work was done and only when its
backtrace shows that teardown and no frame of the plug-in. So is a crash of Ardour's
auto-connect thread (a port it reads removed under it) and the run is repeated.
Every other crash, error or timeout fails the run.

The exports, the plug-in's saved states and the notes of the MIDI region land in
OUT/<format>/ for the checks that compare them with the plug-in's own rendering.

    run_sessions.py --vst3 BUNDLE --lv2 BUNDLE --out FOLDER [--repeats 20]
    run_sessions.py --baseline N --out FOLDER    (Ardour's bundled synth only)
"""

import argparse
import array
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

HERE = Path(__file__).resolve().parent
SESSION_SCRIPT = HERE / "session.lua"
LUA_TOOL = "/usr/bin/ardour7-lua"
VST3_SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
ARDOUR_LIBRARIES = "/usr/lib/ardour7"
RUN_TIMEOUT_SECONDS = 60  # a run takes about 5 s

# The notes of the MIDI region: (channel 1..6, note, velocity, position in quarter
# notes). They fall between the sixteenth-note steps of the default kit's patterns,
# so each is heard as a hit of its own.
REGION_NOTES = [(1, 60, 100, 4.375), (2, 60, 100, 5.125), (3, 60, 100, 5.875),
                (4, 60, 100, 6.625), (5, 60, 100, 7.375), (6, 60, 100, 9.125)]
REGION_NOTE_LENGTH = 0.25
TICKS_PER_QUARTER = 1920  # Ardour's own beat resolution

# Where Ardour 7.3 itself crashes: freeing what an export left behind, in the export's
# own machinery, or anywhere in the session's teardown.
ARDOUR_EXPORT_FRAMES = re.compile(r"ARDOUR::Export|ARDOUR::PortExportChannel|ARDOUR::SimpleExport|AudioGrapher::")
ARDOUR_TEARDOWN_FRAMES = re.compile(r"ARDOUR::Session::~Session|ARDOUR::Session::destroy")
# Where Ardour 7.3 deadlocks: a route's configuration waiting for the auto-connect thread.
ARDOUR_DEADLOCK_FRAMES = re.compile(r"ARDOUR::Session::auto_connect_route")
# Where Ardour 7.3's auto-connect thread crashes: updating latencies, it reads a port
# that a route's reconfiguration (the track widened to 14 outputs) has just removed.
ARDOUR_AUTOCONNECT_FRAMES = re.compile(r"ARDOUR::Session::auto_connect_thread_run")
# A frame in the plug-in's module or in the framework it is built on.
PLUGIN_FRAME = re.compile(r"Sabro Kirune|juce::|ORBDrum")
ATTEMPTS = 4


class Run:
    """One run of the session tool under gdb, and what became of it."""

    def __init__(self, label, log, expected_export=None, expects_save=False):
        self.label = label
        self.log = log
        text = log.read_text(errors="replace")
        self.finished = "SABRO: done" in text
        self.saved = "SABRO: saved" in text
        self.expects_save = expects_save
        self.exported = expected_export is None or f"SABRO: exported {expected_export.stem}" in text
        self.silent_export = self.exported and expected_export is not None and is_silent(expected_export)
        self.timed_out = "SABRO-TIMEOUT" in text
        self.signal = None
        self.backtrace = []

        match = re.search(r"received signal (SIG[A-Z0-9]+)", text)
        if match:
            self.signal = match.group(1)
            # The first backtrace after the signal is the crashing (or, after a time-out,
            # the interrupted) thread's.
            for line in text[match.end():].splitlines():
                if line.startswith("#"):
                    self.backtrace.append(line)
                elif self.backtrace:
                    break

        exited = re.search(r"\[Inferior \d+ \(process \d+\) exited (normally|with code (\d+))\]", text)
        self.exit_code = 0 if exited and exited.group(1) == "normally" else (int(exited.group(2)) if exited else None)

    def frames(self):
        return "\n".join(self.backtrace)

    @property
    def in_plugin(self):
        return bool(PLUGIN_FRAME.search(self.frames()))

    @property
    def in_ardour(self):
        frames = self.frames()
        return not self.in_plugin and bool(ARDOUR_EXPORT_FRAMES.search(frames) or ARDOUR_TEARDOWN_FRAMES.search(frames)
                                           or ARDOUR_AUTOCONNECT_FRAMES.search(frames))

    @property
    def delivered(self):
        """Whether the run did what it was for, whatever became of the process after."""
        return self.finished and self.exported and not self.silent_export and (self.saved or not self.expects_save)

    @property
    def verdict(self):
        if self.timed_out:
            if not self.in_plugin and ARDOUR_DEADLOCK_FRAMES.search(self.frames()):
                return "tolerated deadlock in Ardour's auto-connect"
            return "hung"
        if self.signal is None:
            if self.exit_code != 0 or not self.finished:
                return f"failed (exit {self.exit_code})"
            return "Ardour exported silence" if self.silent_export else "good"
        if self.in_ardour:
            if ARDOUR_AUTOCONNECT_FRAMES.search(self.frames()):
                where = "auto-connect thread"
            else:
                where = "teardown" if self.finished else "export"
            return f"tolerated {self.signal} in Ardour's {where}"
        return f"crashed with {self.signal}" + (" in the plug-in" if self.in_plugin else "")

    @property
    def retry(self):
        """Ardour's own failures are retried; anything else ends the job."""
        return not self.delivered and (self.verdict.startswith("tolerated") or self.verdict == "Ardour exported silence")

    @property
    def acceptable(self):
        return self.verdict in ("good", "Ardour exported silence") or self.verdict.startswith("tolerated")

    def signature(self):
        """The crashing thread's frames without addresses, to group crashes."""
        names = []
        for line in self.backtrace[:24]:
            match = re.search(r" in (.+?) \(", line) or re.search(r"#\d+\s+(\S+) \(", line)
            if match:
                names.append(match.group(1))
        return " < ".join(names)


def is_silent(wav):
    """Whether a 32-bit float WAV file holds nothing but zeros (or is unreadable)."""
    try:
        data = wav.read_bytes()
    except OSError:
        return True
    start = data.find(b"data")
    if start < 0:
        return True
    samples = array.array("f")
    samples.frombytes(data[start + 8:start + 8 + (len(data) - start - 8) // 4 * 4])
    return not any(samples)


class Ardour:
    """Ardour's configuration, cache and plug-in folders kept in a home of their own."""

    def __init__(self, home):
        self.home = home
        if home.exists():
            shutil.rmtree(home)
        export_presets = home / ".config" / "ardour7" / "export"
        export_presets.mkdir(parents=True)
        for name in ("sabro-float.format", "sabro-float.preset"):
            shutil.copy(HERE / name, export_presets / name)
        (home / ".vst3").mkdir()
        (home / ".lv2").mkdir()
        self.lv2_path = str(home / ".lv2")

    def environment(self):
        env = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        env["HOME"] = str(self.home)
        env["LV2_PATH"] = self.lv2_path
        env["VST3_PATH"] = str(self.home / ".vst3")
        return env

    def install_vst3(self, bundle):
        target = self.home / ".vst3" / bundle.name
        shutil.copytree(bundle, target)
        # Ardour lists a VST3 only once its scanner has indexed it into the cache.
        env = self.environment()
        env["LD_LIBRARY_PATH"] = ARDOUR_LIBRARIES
        result = subprocess.run([VST3_SCANNER, "-q", "-f", str(target)], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
        if result.returncode != 0:
            raise SystemExit(f"Ardour's VST3 scanner failed on {target}:\n{result.stdout}")

    def install_lv2(self, bundle):
        shutil.copytree(bundle, self.home / ".lv2" / bundle.name)

    def use_system_lv2(self):
        self.lv2_path = "/usr/lib/lv2"

    def run(self, label, arguments, logs, expected_export=None, expects_save=False):
        log = logs / f"{label}.log"
        command = ["gdb", "-q", "-batch", "-nx",
                   "-ex", "set pagination off",
                   "-ex", "set confirm off",
                   "-ex", "handle SIGPIPE nostop noprint pass",
                   "-ex", "handle SIG32 nostop noprint pass",
                   "-ex", "handle SIG33 nostop noprint pass",
                   "-ex", "run",
                   "-ex", "bt 40",
                   "-ex", "thread apply all bt 25",
                   "--args", "/bin/sh", LUA_TOOL, str(SESSION_SCRIPT)] + arguments
        with open(log, "w") as output:
            debugger = subprocess.Popen(command, env=self.environment(), stdin=subprocess.DEVNULL,
                                        stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                debugger.wait(timeout=RUN_TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                # Interrupted, the debugger stops the hanging tool and prints where
                # every thread stands before it is killed.
                output.write("\nSABRO-TIMEOUT\n")
                output.flush()
                os.killpg(debugger.pid, signal.SIGINT)
                try:
                    debugger.wait(timeout=60)
                except subprocess.TimeoutExpired:
                    os.killpg(debugger.pid, signal.SIGKILL)
                    debugger.wait()
        return Run(label, log, expected_export, expects_save)


def write_region_file(path):
    """The region's notes as a Standard MIDI File, format 0, at Ardour's resolution."""
    def variable_length(value):
        data = [value & 0x7F]
        value >>= 7
        while value:
            data.insert(0, (value & 0x7F) | 0x80)
            value >>= 7
        return bytes(data)

    events = []
    for channel, note, velocity, quarter in REGION_NOTES:
        start = round(quarter * TICKS_PER_QUARTER)
        end = round((quarter + REGION_NOTE_LENGTH) * TICKS_PER_QUARTER)
        events.append((start, 1, bytes([0x90 | (channel - 1), note, velocity])))
        events.append((end, 0, bytes([0x80 | (channel - 1), note, 0])))
    events.sort(key=lambda event: (event[0], event[1]))

    track = b""
    last = 0
    for tick, _, message in events:
        track += variable_length(tick - last) + message
        last = tick
    track += b"\x00\xff\x2f\x00"
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER)
                     + b"MTrk" + struct.pack(">I", len(track)) + track)


def add_midi_region(session_folder, session_name):
    """Places the region's notes on the drum track of a saved session, as Ardour
    itself stores a MIDI region: a source file in the session's interchange folder,
    the region among the session's regions and a copy of it on the track's playlist.
    Ardour's Lua interface can fill a MIDI region but cannot make a new one."""
    session_file = session_folder / f"{session_name}.ardour"
    tree = ElementTree.parse(session_file)
    root = tree.getroot()

    counter = int(root.get("id-counter"))
    source_id, region_id, playlist_region_id = counter + 1, counter + 2, counter + 3
    root.set("id-counter", str(counter + 4))

    # Ardour keeps exactly one folder in "interchange", named after the session folder.
    interchange = [folder for folder in (session_folder / "interchange").iterdir() if folder.is_dir()]
    if len(interchange) != 1:
        raise SystemExit(f"expected one interchange folder in {session_folder}")
    midi_folder = interchange[0] / "midifiles"
    midi_folder.mkdir(exist_ok=True)
    write_region_file(midi_folder / "notes.mid")

    track = next(route for route in root.iter("Route") if route.get("name") == "Drums")
    playlist = next(p for p in root.iter("Playlist") if p.get("id") == track.get("midi-playlist"))

    sources = root.find("Sources")
    ElementTree.SubElement(sources, "Source", {
        "name": "notes.mid", "type": "midi", "flags": "", "id": str(source_id), "origin": "",
        "captured-for": "Drums", "natural-position": "b0"})

    length_ticks = 4 * 4 * TICKS_PER_QUARTER  # four bars
    region = {
        "name": "notes", "type": "midi", "muted": "0", "opaque": "1", "locked": "0",
        "position": "b0", "start": "b0", "length": f"b{length_ticks}@b0", "sync-position": "b0",
        "ancestral-start": "b0", "ancestral-length": "b0@b0", "stretch": "1", "shift": "1",
        "layering-index": "0", "source-0": str(source_id), "master-source-0": str(source_id)}
    ElementTree.SubElement(root.find("Regions"), "Region", dict(region, id=str(region_id), **{"whole-file": "1"}))
    ElementTree.SubElement(playlist, "Region", dict(region, id=str(playlist_region_id), **{"whole-file": "0"}))
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


def saved_plugin_state(session_folder, snapshot):
    """The drum machine's state as Ardour last saved it in the session: the
    VST3 chunk in the session file, or the LV2 state string in the plug-in's state folder."""
    root = ElementTree.parse(session_folder / f"{snapshot}.ardour").getroot()
    processor = next(p for p in root.iter("Processor") if p.get("name") == "Sabro Kirune")
    chunk = processor.find("vst3/chunk")
    if chunk is not None:
        return chunk.text.strip()
    state_folder = session_folder / "plugins" / processor.get("id") / processor.find("lv2").get("state-dir")
    text = (state_folder / "state.ttl").read_text()
    match = re.search(r':StateString>\s+"([^"]*)"', text)
    if not match:
        raise SystemExit(f"no state string in {state_folder}")
    return match.group(1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vst3", type=Path)
    parser.add_argument("--lv2", type=Path)
    parser.add_argument("--out", type=Path, required=True)
    parser.add_argument("--repeats", type=int, default=int(os.environ.get("SABRO_ARDOUR_REPEATS", "20")))
    parser.add_argument("--baseline", type=int, default=0,
                        help="only export the kit session N times with Ardour's bundled synth")
    options = parser.parse_args()

    out = options.out.resolve()
    if out.exists():
        shutil.rmtree(out)
    logs = out / "logs"
    logs.mkdir(parents=True)
    ardour = Ardour(out / "home")
    runs = []

    def session(label, action, plugin_format, folder, export_folder, *extra, export=None):
        """Runs one session until it delivers, retrying Ardour's own failures; the last
        run is returned (it delivered unless the job failed)."""
        expected = export_folder / f"{export}.wav" if export else None
        for attempt in range(1, ATTEMPTS + 1):
            if action != "reopen" and folder.exists():
                shutil.rmtree(folder)
            if expected and expected.exists():
                expected.unlink()

            started = time.monotonic()
            name = label if attempt == 1 else f"{label}-attempt-{attempt}"
            run = ardour.run(name, [action, plugin_format, str(folder), str(export_folder), *extra], logs, expected,
                             expects_save=action in ("prepare", "reopen"))
            print(f"  {name:<24} {run.verdict}  ({time.monotonic() - started:.1f} s)", flush=True)
            runs.append(run)
            if not run.retry:
                break
        if not run.delivered:
            undelivered.append(run)
        return run

    undelivered = []

    if options.baseline:
        ardour.use_system_lv2()
        for repeat in range(1, options.baseline + 1):
            session(f"baseline-{repeat}", "kit", "ACE", out / "sessions" / f"baseline-{repeat}", out / "baseline",
                    export="kit")
    else:
        if not (options.vst3 and options.lv2):
            parser.error("--vst3 and --lv2 are needed")
        ardour.install_vst3(options.vst3.resolve())
        ardour.install_lv2(options.lv2.resolve())

        for plugin_format in ("VST3", "LV2"):
            exports = out / plugin_format
            sessions = out / "sessions" / plugin_format
            print(f"{plugin_format}:", flush=True)

            for repeat in range(1, options.repeats + 1):
                if session(f"{plugin_format}-kit-{repeat}", "kit", plugin_format, sessions / f"kit-{repeat}", exports,
                           export="kit").delivered:
                    (exports / "kit.wav").rename(exports / f"kit-{repeat}.wav")

            # Ardour's Lua interface reaches the LV2's parameters (patch properties) only
            # through its window, so the pattern is automated in the VST3 alone.
            if plugin_format == "VST3":
                session(f"{plugin_format}-patterns", "patterns", plugin_format, sessions / "patterns", exports,
                        export="patterns")
            for bus in range(7):
                session(f"{plugin_format}-bus-{bus}", "multiout", plugin_format, sessions / f"bus-{bus}", exports, str(bus),
                        export=f"bus-{bus}")

            # Saved with the plug-in as a new instance has it, a MIDI region added,
            # then opened, saved and exported twice.
            notes_session = sessions / "notes"
            if session(f"{plugin_format}-prepare", "prepare", plugin_format, notes_session, exports).delivered:
                (exports / "state-prepared.txt").write_text(saved_plugin_state(notes_session, "sabro"))
                add_midi_region(notes_session, "sabro")
                write_region_file(exports / "notes.mid")
                for reopening in ("1", "2"):
                    if session(f"{plugin_format}-reopen-{reopening}", "reopen", plugin_format, notes_session, exports,
                               reopening, export=f"reopened-{reopening}").saved:
                        (exports / f"state-reopened-{reopening}.txt").write_text(
                            saved_plugin_state(notes_session, "sabro"))

    failed = [run for run in runs if not run.acceptable]
    print(f"\n{len(runs)} Ardour runs: {sum(run.verdict == 'good' for run in runs)} good, "
          f"{len(runs) - len(failed) - sum(run.verdict == 'good' for run in runs)} failures of Ardour's own "
          f"(tolerated, the run retried when it had not delivered), {len(failed)} failed")

    signatures = {}
    for run in runs:
        if run.verdict != "good":
            signatures.setdefault((run.verdict, run.signature()), []).append(run.label)
    for (verdict, signature), labels in sorted(signatures.items()):
        print(f"- {verdict} in {len(labels)} run(s) ({', '.join(labels)})" + (f":\n    {signature}" if signature else ""))

    for run in failed:
        print(f"\n== {run.label}: {run.verdict}; the end of {run.log}:")
        print("\n".join(run.log.read_text(errors="replace").splitlines()[-60:]))
    for run in undelivered:
        print(f"\n== {run.label} did not deliver in {ATTEMPTS} attempts: {run.verdict}")

    failed += [run for run in undelivered if run not in failed]
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
