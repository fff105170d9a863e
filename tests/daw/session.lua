-- Steps of the DAW test, each run by ardour7-lua in a process of its own:
--
--   session.lua record  DIR NAME SECONDS          new 48 kHz session, a stereo track
--                                                 "Material" recorded from the backend
--   session.lua insert  DIR NAME FORMAT ID=VALUE...  GRUX! (VST3 or LV2) before the
--                                                 fader, parameters set through
--                                                 Ardour's controls
--   session.lua show    DIR NAME                  prints where the session starts, Ardour's
--                                                 process block size, GRUX!'s
--                                                 parameters as Ardour's controls hold
--                                                 them and their automation lanes, and
--                                                 saves again
--   session.lua touch   DIR NAME                  switches every parameter's automation
--                                                 lane to Touch and plays a second,
--                                                 touching nothing
--   session.lua bypass  DIR NAME                  bypasses GRUX!
--
-- Both formats' parameters are Ardour plug-in controls, found by name. VST3
-- values are normalised (0 to 1), as Ardour's VST3 controls take them; LV2
-- values are in the parameter's own units (the control ports' values). Every
-- step saves the session and prints "ok" last, so the caller can tell a
-- finished step from a crash.

local command, dir, name = arg[1], arg[2], arg[3]
local uri = "http://molv.audio/plugins/grux"

local function fail (message)
    print ("error: " .. message)
    os.exit (1)
end

local function run_engine (seconds)
    ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
end

local function open ()
    AudioEngine:set_backend ("None (Dummy)", "", "")
    if not load_session (dir, name) then fail ("cannot open " .. dir) end
end

local function save_and_close ()
    Session:save_state ("", false, false, false, false, false)
    close_session ()
    print ("ok")
end

local function material_track ()
    local route = Session:route_by_name ("Material")
    if route:isnil () then fail ("no track named Material") end
    return route
end

local function grux ()
    local route = material_track ()
    for i = 0, 16 do
        local processor = route:nth_plugin (i)
        if processor:isnil () then break end
        if processor:name () == "MOLV GRUX!" then return processor end
    end
    fail ("GRUX! is not on the track")
end

local ids = { "amount", "bitcrush", "output", "up", "down", "lowGain", "midGain", "highGain", "lowCrossover",
              "highCrossover", "mode" }
local names = { amount = "Amount", bitcrush = "Bitcrush", output = "Output", up = "Upward compression",
                down = "Downward compression", lowGain = "Low band gain", midGain = "Mid band gain",
                highGain = "High band gain", lowCrossover = "Low crossover",
                highCrossover = "High crossover", mode = "Mode" }

-- A parameter's control, by the parameter's name: Ardour numbers a VST3's
-- parameters and an LV2's ports alike.
local function control (processor, id)
    local plugin = processor:to_plugininsert ():plugin (0)
    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == names[id] then
            return processor:to_automatable ():automation_control (
                Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
        end
    end
    fail ("no parameter " .. id)
end

if command == "record" then
    AudioEngine:set_backend ("None (Dummy)", "", "")
    if not create_session (dir, name, 48000) then fail ("cannot create " .. dir) end
    local track = Session:new_audio_track (2, 2, nil, 1, "Material", ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true):front ()
    track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
    Session:maybe_enable_record (false)
    run_engine (0.2)
    Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
    run_engine (tonumber (arg[4]))
    Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    run_engine (1.0)
    track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
    local regions = track:playlist ():region_list ()
    if regions:size () ~= 1 then fail ("recorded " .. regions:size () .. " regions") end
    local region = nil
    for r in regions:iter () do region = r end
    print ("recorded " .. region:length ():samples () .. " samples at " .. region:position ():samples ())
    save_and_close ()

elseif command == "insert" then
    open ()
    local format = arg[4] == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
    local processor = ARDOUR.LuaAPI.new_plugin (Session, arg[4] == "VST3" and "MOLV GRUX!" or uri, format, "")
    if processor:isnil () then fail ("Ardour cannot find GRUX! as " .. arg[4]) end
    material_track ():add_processor_by_index (processor, 0, nil, true)
    run_engine (0.5)

    for i = 5, #arg do
        local id, value = arg[i]:match ("^([%w]+)=(.+)$")
        control (processor, id):set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
    end

    -- The plug-in takes the new values with its next blocks.
    run_engine (0.5)
    print ("latency " .. processor:signal_latency ())
    save_and_close ()

elseif command == "show" then
    open ()
    run_engine (0.5)
    local processor = grux ()
    print (string.format ("start %d", Session:current_start_sample ()))
    print (string.format ("block %d", Session:get_block_size ()))
    for _, id in ipairs (ids) do
        local c = control (processor, id)
        print (string.format ("value %s %.9g %s", id, c:get_value (), names[id]))
        -- The lane: its state (ARDOUR.AutoState) and its points, as
        -- "time:value" with the time in samples.
        local points = {}
        for event in c:alist ():events ():iter () do
            table.insert (points, string.format ("%d:%.9g", event.when:samples (), event.value))
        end
        print (string.format ("lane %s %d %s", id, c:automation_state (), table.concat (points, " ")))
    end
    save_and_close ()

elseif command == "touch" then
    open ()
    run_engine (0.5)
    local processor = grux ()
    for _, id in ipairs (ids) do
        control (processor, id):set_automation_state (ARDOUR.AutoState.Touch)
    end
    Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
    run_engine (1.0)
    Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    run_engine (0.5)
    save_and_close ()

elseif command == "bypass" then
    open ()
    grux ():to_plugininsert ():enable (false)
    run_engine (0.5)
    save_and_close ()

else
    fail ("unknown step " .. tostring (command))
end
