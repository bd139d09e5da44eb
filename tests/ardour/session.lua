-- Ardour sessions with the drum machine, run headless by ardour7-lua on the Dummy
-- backend. Every run prints "SABRO: ..." lines that the driver reads: what was
-- exported, and "SABRO: done" once the script has finished its work, so a crash
-- afterwards (in Ardour's teardown) can be told from a crash during the work.
--
--   ardour7-lua session.lua ACTION FORMAT SESSION_FOLDER EXPORT_FOLDER [K | N]
--
-- FORMAT is VST3 or LV2, or ACE for Ardour's bundled synth in place of the drum
-- machine (the baseline a crash is compared with). ACTION is one of
--   kit        new session at 120 BPM, the plug-in on a MIDI track, four bars exported
--   patterns   as kit, with the pattern switched by automation at bar 3 (A, then I);
--              the VST3 only (Ardour's Lua interface cannot reach LV2 patch properties)
--   prepare    as kit but saved without exporting, for the driver to add a MIDI region
--   multiout K the plug-in's seven stereo buses on seven buses of the session, bus K
--              (0..6) alone connected to the master bus and exported as "bus-K"
--   reopen N   an existing session loaded, saved again and exported as "reopened-N"
-- Each run exports at most once, as its last step: Ardour 7.3's export now and then
-- corrupts Ardour's heap (seen with its own bundled synth as well), so whatever the
-- process does after an export, a second export or a save, may crash.
-- The plug-in's state is left as a new instance has it (the default kit).

local action, format, folder, exportFolder, which = arg[1], arg[2], arg[3], arg[4], arg[5]
assert(action and format and folder and exportFolder, "usage: session.lua ACTION FORMAT SESSION_FOLDER EXPORT_FOLDER")

local sampleRate = 48000
local samplesPerBar = sampleRate * 2 -- 4/4 at 120 BPM
local bars = 4
local name = "sabro"

local function report(...)
    print("SABRO: " .. table.concat({...}, " "))
    -- Flushed at once: a crash in teardown must not swallow what was reported.
    io.stdout:flush()
end

local function startEngine()
    assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
    AudioEngine:set_device_name("Silence")
    AudioEngine:set_sample_rate(sampleRate)
    AudioEngine:set_buffer_size(512)
    assert(AudioEngine:start(false) == 0, "the engine did not start")
end

local function setTempo(bpm)
    local map = Temporal.TempoMap.fetch_writable()
    map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
    Temporal.TempoMap.update(map)
end

local function pluginNameAndType()
    if format == "ACE" then return "ACE Reasonable Synth", ARDOUR.PluginType.LV2 end
    if format == "LV2" then return "Sabro Kirune", ARDOUR.PluginType.LV2 end
    assert(format == "VST3", "unknown format " .. format)
    return "Sabro Kirune", ARDOUR.PluginType.VST3
end

-- A MIDI track with the drum machine as its instrument and two audio outputs.
local function addDrumTrack()
    local info = ARDOUR.LuaAPI.new_plugin_info(pluginNameAndType())
    assert(not info:isnil(), "Ardour does not know the " .. format .. " plug-in")
    local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
                                          ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
                                          true, info, nil, nil, 1, "Drums",
                                          ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
    assert(tracks:size() == 1, "no track was made")
    local track = tracks:front()
    local plugin = track:nth_plugin(0)
    assert(not plugin:isnil(), "the track has no plug-in")
    return track, plugin
end

-- Ardour connects a new track's outputs to the master bus on a thread of its own; a
-- session saved before that has happened reopens with the track unconnected (and
-- exports silence). The connections are made here once that thread has settled.
local function connectToMaster(track)
    ARDOUR.LuaAPI.usleep(1000000)
    local master = Session:master_out():input()
    for channel = 0, 1 do
        local output = track:output():audio(channel)
        if not output:connected_to(master:audio(channel):name()) then
            output:connect(master:audio(channel):name())
        end
        assert(output:connected_to(master:audio(channel):name()), "the track does not reach the master bus")
    end
end

local function newSession()
    assert(create_session(folder, name, sampleRate), "cannot create the session")
    setTempo(120)
end

-- Exports the master bus over the four bars as 32-bit float WAV (the export preset
-- the driver places in Ardour's configuration).
local function export(fileName)
    local exporter = Session:simple_export()
    exporter:set_name(fileName)
    exporter:set_folder(exportFolder)
    exporter:set_range(0, bars * samplesPerBar)
    assert(exporter:set_preset("5ab40a0e-7c1d-4f5e-9a8e-5ab40a0e0001"), "the export preset is missing")
    assert(exporter:check_outputs(), "nothing to export")
    assert(exporter:run_export(), "the export failed")
    report("exported", fileName)
end

-- A plug-in control input found by its label: the number Ardour's Lua interface gives
-- it among the control inputs, and its parameter index.
local function findControl(plugin, label)
    local insert = plugin:to_insert():plugin(0)
    local number = 0
    for i = 0, insert:parameter_count() - 1 do
        if insert:parameter_is_control(i) and insert:parameter_is_input(i) then
            if insert:parameter_label(i) == label then return number, i end
            number = number + 1
        end
    end
    return nil
end

local function automatePattern(plugin)
    local number, index = findControl(plugin, "Selected Pattern")
    assert(number, "the plug-in offers no pattern control to automate")

    -- The pattern parameter is normalised over its 16 values; A holds until the bar
    -- line, where a jump to I (the breakdown) takes over. Ardour offers the parameter
    -- as a continuous one, so the list is made to step rather than ramp.
    local list, curve = ARDOUR.LuaAPI.plugin_automation(plugin, number)
    assert(not list:isnil(), "the pattern parameter has no automation")
    curve:set_interpolation(Evoral.InterpolationStyle.Discrete)
    curve:add(Temporal.timepos_t(0), 0.0, false, false)
    curve:add(Temporal.timepos_t(2 * samplesPerBar), 8.0 / 15.0, false, false)
    local control = plugin:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index), false)
    assert(not control:isnil(), "the pattern parameter cannot be automated")
    control:set_automation_state(ARDOUR.AutoState.Play)
end

-- Seven stereo buses, bus k fed by the plug-in's outputs 2k+1 and 2k+2; only the bus
-- to be heard feeds the master bus. Ardour's automatic output connections are off
-- meanwhile: widening the plug-in's outputs with them on can deadlock Ardour (its
-- route configuration waits for the auto-connect thread). That thread may still be
-- busy with the new routes, so the connections are made once it has settled, and
-- checked.
local function connectBuses(track, plugin, heard)
    local autoConnect = ARDOUR.config():get_output_auto_connect()
    ARDOUR.config():set_output_auto_connect(0)
    assert(track:customize_plugin_insert(plugin, 1, ARDOUR.ChanCount(ARDOUR.DataType("audio"), 14), ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)),
           "the plug-in's outputs cannot be widened")
    local map = ARDOUR.ChanMapping()
    for channel = 0, 13 do map:set(ARDOUR.DataType("audio"), channel, channel) end
    plugin:to_insert():set_output_map(0, map)

    local buses = {}
    for bus = 0, 6 do
        local routes = Session:new_audio_route(2, 2, nil, 1, "Bus " .. bus, ARDOUR.PresentationInfo.Flag.AudioBus, ARDOUR.PresentationInfo.max_order)
        buses[bus] = routes:front()
    end
    ARDOUR.LuaAPI.usleep(1000000)

    -- Ardour pans a track with more than two outputs over them as over speakers; a
    -- bypassed panner passes channel k to output k.
    track:panner_shell():set_bypassed(true)

    local outputs = track:output()
    assert(outputs:n_ports():n_audio() == 14, "the track does not have the plug-in's fourteen outputs")
    local master = Session:master_out():input()
    outputs:disconnect_all(nil)
    for bus = 0, 6 do
        local route = buses[bus]
        route:input():disconnect_all(nil)
        route:output():disconnect_all(nil)
        for channel = 0, 1 do
            outputs:audio(2 * bus + channel):connect(route:input():audio(channel):name())
            if bus == heard then route:output():audio(channel):connect(master:audio(channel):name()) end
        end
    end

    for bus = 0, 6 do
        for channel = 0, 1 do
            local port = buses[bus]:output():audio(channel)
            assert(port:connected_to(master:audio(channel):name()) == (bus == heard), "bus " .. bus .. " is connected wrongly")
            assert(buses[bus]:input():audio(channel):connected_to(outputs:audio(2 * bus + channel):name()), "bus " .. bus .. " is not fed")
        end
    end
    ARDOUR.config():set_output_auto_connect(autoConnect)
end

local function main()
    startEngine()

    if action == "kit" then
        newSession()
        addDrumTrack()
        export("kit")
    elseif action == "patterns" then
        newSession()
        local _, plugin = addDrumTrack()
        automatePattern(plugin)
        export("patterns")
    elseif action == "prepare" then
        newSession()
        connectToMaster(addDrumTrack())
        assert(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
        report("saved")
    elseif action == "multiout" then
        newSession()
        local bus = tonumber(which)
        assert(bus and bus >= 0 and bus <= 6, "multiout needs a bus number 0..6")
        local track, plugin = addDrumTrack()
        connectBuses(track, plugin, bus)
        export("bus-" .. bus)
    elseif action == "reopen" then
        assert(load_session(folder, name), "cannot load the session")
        assert(which, "reopen needs a run number")
        local track = Session:route_by_name("Drums")
        assert(not track:isnil(), "the reopened session has no drum track")
        assert(track:output():audio(0):connected_to(Session:master_out():input():audio(0):name()),
               "the reopened session's drum track does not reach the master bus")
        assert(Session:save_state("", false, false, false, false, false) == 0, "the session was not saved")
        report("saved")
        export("reopened-" .. which)
    else
        error("unknown action " .. action)
    end
end

-- An error is reported here: the tool's own report of a failed script crashes.
local ok, message = xpcall(main, debug.traceback)
if not ok then
    report("error", tostring(message))
    os.exit(3)
end
report("done")
