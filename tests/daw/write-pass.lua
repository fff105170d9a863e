-- One pass of automation writing over one of GRUX!'s parameters, run inside
-- Ardour's window as one of Ardour's Lua callbacks (on Ardour's timer, ten
-- times a second). It talks with the test script through files in a folder of
-- their own: once the script creates "arm", the parameter's lane goes to
-- Write and the transport rolls from the start ("rolling" says so); once the
-- script creates "release", the transport stops, the lane goes to Play (so
-- that the session plays what was written when it is opened again) and the
-- session is saved ("saved"). An error is reported in "error".
--
-- Ardour calls this chunk with the callback's arguments: folder, plugin (the
-- plug-in's name, as Ardour lists it) and parameter (the parameter's name, as
-- Ardour's controls show it).

local arguments = ...
local folder, plugin_name, parameter = arguments["folder"], arguments["plugin"], arguments["parameter"]
local step = "waiting"

local function exists (file)
    local handle = io.open (folder .. "/" .. file)
    if handle then handle:close () end
    return handle ~= nil
end

local function create (file)
    io.open (folder .. "/" .. file, "w"):close ()
end

local function grux_control ()
    local route = Session:route_by_name ("Material")
    for i = 0, 16 do
        local processor = route:nth_plugin (i)
        if processor:isnil () then break end
        if processor:name () == plugin_name then
            local plugin = processor:to_plugininsert ():plugin (0)
            for p = 0, plugin:parameter_count () - 1 do
                if plugin:parameter_label (p) == parameter then
                    return processor:to_automatable ():automation_control (
                        Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, p), false)
                end
            end
        end
    end
    error ("no GRUX! parameter named " .. parameter)
end

local function advance ()
    if step == "waiting" and exists ("arm") then
        grux_control ():set_automation_state (ARDOUR.AutoState.Write)
        Session:goto_start (false)
        Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
        step = "starting"
    elseif step == "starting" and Session:transport_rolling () then
        create ("rolling")
        step = "rolling"
    elseif step == "rolling" and exists ("release") then
        Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
        step = "stopping"
    elseif step == "stopping" and not Session:transport_rolling () then
        step = "stopped"
    elseif step == "stopped" then
        grux_control ():set_automation_state (ARDOUR.AutoState.Play)
        Session:save_state ("", false, false, false, false, false)
        create ("saved")
        step = "done"
    end
end

-- An error is kept in the file "error" for the script to report (Ardour's
-- release builds show a callback's errors nowhere else).
-- Ardour's timer alone moves it on: saving the session from within some
-- of Ardour's other signals (the transport's state changing, for one) never
-- returns.
return function (signal, ref, ...)
    if signal ~= LuaSignal.LuaTimerDS then return end
    local ok, message = pcall (advance)
    if not ok and not exists ("error") then
        local handle = io.open (folder .. "/error", "w")
        handle:write (tostring (message))
        handle:close ()
    end
end
