-- The factory presets in Ardour, each step run by ardour7-lua in a process of
-- its own on a session that scripts/ardour-test.sh made:
--
--   presets.lua list DIR NAME                 prints "preset FORMAT LABEL" for every
--                                             preset Ardour lists for GRUX! (VST3, LV2)
--   presets.lua load DIR NAME FORMAT LABEL    inserts GRUX! (VST3 or LV2) on the track
--                                             "Material", loads the preset through
--                                             Ardour, prints "value", the control's
--                                             name and its value (tab-separated) for
--                                             each control, and saves
--
-- Every step prints "ok" last, so the caller can tell a finished step from a
-- crash (scripts/ardour-test.sh runs them, through tests/daw/ardour.py).

local command, dir, name = arg[1], arg[2], arg[3]

local function fail (message)
    print ("error: " .. message)
    os.exit (1)
end

-- The plug-in, as the build names it (the caller passes on the build's own
-- facts): the VST3 by its name, the LV2 by its URI.
local plugin_name, uri = os.getenv ("GRUX_PLUGIN_NAME"), os.getenv ("GRUX_LV2_URI")
if not plugin_name or not uri then fail ("GRUX_PLUGIN_NAME and GRUX_LV2_URI must be set") end

local function open ()
    AudioEngine:set_backend ("None (Dummy)", "", "")
    if not load_session (dir, name) then fail ("cannot open " .. dir) end
end

local function close (save)
    if save then Session:save_state ("", false, false, false, false, false) end
    close_session ()
    print ("ok")
end

local function new_grux (format)
    local processor = ARDOUR.LuaAPI.new_plugin (Session, format == "VST3" and plugin_name or uri,
                                                format == "VST3" and ARDOUR.PluginType.VST3
                                                    or ARDOUR.PluginType.LV2, "")
    if processor:isnil () then fail ("Ardour cannot find GRUX! as " .. format) end
    return processor
end

if command == "list" then
    open ()
    for _, format in ipairs ({ "VST3", "LV2" }) do
        local plugin = new_grux (format):to_plugininsert ():plugin (0)
        for preset in plugin:get_info ():get_presets (false):iter () do
            print ("preset " .. format .. " " .. preset.label)
        end
    end
    close (false)

elseif command == "load" then
    open ()
    local processor = new_grux (arg[4])
    local route = Session:route_by_name ("Material")
    if route:isnil () then fail ("no track named Material") end
    route:add_processor_by_index (processor, 0, nil, true)
    local plugin = processor:to_plugininsert ():plugin (0)
    local preset = plugin:preset_by_label (arg[5])
    if not preset then fail ("Ardour lists no preset " .. arg[5]) end
    if not plugin:load_preset (preset) then fail ("Ardour could not load " .. arg[5]) end
    ARDOUR.LuaAPI.usleep (500000)

    for i = 0, plugin:parameter_count () - 1 do
        local control = processor:to_automatable ():automation_control (
            Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
        if plugin:parameter_is_input (i) and not control:isnil () then
            print (string.format ("value\t%s\t%.9g", plugin:parameter_label (i), control:get_value ()))
        end
    end
    print ("loaded " .. plugin:last_preset ().label)
    close (true)

else
    fail ("unknown step " .. tostring (command))
end
