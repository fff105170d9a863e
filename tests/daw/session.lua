-- Steps of the Ardour check, each run by ardour7-lua in a process of its own:
--
--   session.lua record  DIR NAME SECONDS            new 48 kHz session, a stereo track
--                                                   "Material" recorded from the backend
--   session.lua insert  DIR NAME FORMAT PARAMETER=VALUE...
--                                                   GRUX! (VST3 or LV2) before the fader,
--                                                   parameters set through Ardour's controls
--   session.lua show    DIR NAME PARAMETER...       prints where the session starts, Ardour's
--                                                   process block size, and for each
--                                                   parameter the value its control holds
--                                                   and its automation lane; saves again
--   session.lua touch   DIR NAME PARAMETER...       switches the parameters' automation
--                                                   lanes to Touch and plays a second,
--                                                   touching nothing
--   session.lua bypass  DIR NAME                    bypasses GRUX!
--
-- A parameter is named as Ardour's controls show it, for both formats: Ardour
-- numbers a VST3's parameters and an LV2's ports alike. VST3 values are
-- normalised (0 to 1), as Ardour's VST3 controls take them; LV2 values are
-- in the parameter's own units (the control ports' values). Every step saves
-- the session and prints "ok" last, so the caller can tell a finished step
-- from a crash. Values and lanes are printed as tab-separated fields, since
-- names hold spaces.

local command, dir, name = arg[1], arg[2], arg[3]

local function fail (message)
    print ("error: " .. message)
    os.exit (1)
end

-- The plug-in, as the build names it (the caller passes on the build's own
-- facts): the VST3 by its name, the LV2 by its URI.
local plugin_name, uri = os.getenv ("GRUX_PLUGIN_NAME"), os.getenv ("GRUX_LV2_URI")
if not plugin_name or not uri then fail ("GRUX_PLUGIN_NAME and GRUX_LV2_URI must be set") end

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
        if processor:name () == plugin_name then return processor end
    end
    fail ("GRUX! is not on the track")
end

-- A parameter's control, by the parameter's name.
local function control (processor, parameter)
    local plugin = processor:to_plugininsert ():plugin (0)
    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == parameter then
            return processor:to_automatable ():automation_control (
                Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
        end
    end
    fail ("no parameter " .. parameter)
end

-- The parameters named from the argument FIRST on.
local function parameters (first)
    local names = {}
    for i = first, #arg do table.insert (names, arg[i]) end
    return names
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
    local processor = ARDOUR.LuaAPI.new_plugin (Session, arg[4] == "VST3" and plugin_name or uri, format, "")
    if processor:isnil () then fail ("Ardour cannot find GRUX! as " .. arg[4]) end
    material_track ():add_processor_by_index (processor, 0, nil, true)
    run_engine (0.5)

    for i = 5, #arg do
        local parameter, value = arg[i]:match ("^(.+)=([^=]+)$")
        control (processor, parameter):set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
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
    for _, parameter in ipairs (parameters (4)) do
        local c = control (processor, parameter)
        print (string.format ("value\t%s\t%.9g", parameter, c:get_value ()))
        -- The lane: its state (ARDOUR.AutoState) and its points, as
        -- "time:value" with the time in samples.
        local points = {}
        for event in c:alist ():events ():iter () do
            table.insert (points, string.format ("%d:%.9g", event.when:samples (), event.value))
        end
        print (string.format ("lane\t%s\t%d\t%s", parameter, c:automation_state (), table.concat (points, " ")))
    end
    save_and_close ()

elseif command == "touch" then
    open ()
    run_engine (0.5)
    local processor = grux ()
    for _, parameter in ipairs (parameters (4)) do
        control (processor, parameter):set_automation_state (ARDOUR.AutoState.Touch)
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
