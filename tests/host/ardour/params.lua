-- Headless Ardour 7 session for ardour_params.sh (run through ardour7-lua, Ardour's dummy backend).
-- Env: GW_WORK (work folder), GW_URI, GW_VST3_ID (the VST3's unique id), GW_MODE.
-- GW_MODE = make: creates GW_WORK/sess with the tracks LV2 and VST3, each holding Gainwright in
--   its format, prints Ardour's descriptor of every parameter, sets values off the steps through
--   Ardour's controls, prints what the controls hold, saves and closes.
-- GW_MODE = reopen: reopens the session, prints what the controls hold, saves the snapshot
--   "reopened" (the processors' states as they took the session's values) and closes.
-- Printed lines (names with "_" for spaces; points as label:value, "|" between them):
--   DESC <track> <name> lower= upper= integer= enumeration= toggled= step= points=
--   CONTROL <tag> <track> <name> <value>
local W, URI, MODE = os.getenv("GW_WORK"), os.getenv("GW_URI"), os.getenv("GW_MODE")
local NG = PBD.GroupControlDisposition.NoGroup
local function say(...) print(...); io.stdout:flush() end
local function word(s) return (s:gsub(" ", "_")) end

-- Values off the steps: Ride 80.4, Source 2.5, Character 1.5, Aim 0.6 in each format's terms
-- (an LV2 port in the parameter's own units, a VST3 parameter normalised to 0..1).
local OFF_STEP = {
  LV2 = { Ride = 80.4, Source = 2.5, Character = 1.5, Aim = 0.6 },
  VST3 = { Ride = 0.804, Source = 0.5, Character = 0.75, Aim = 0.3 } }

local function plugin_of(track) return track:nth_plugin(0):to_insert() end

local function controls(pi)
  local a, out = pi:to_automatable(), {}
  for p in a:all_automatable_params():iter() do
    if p:type() == 7 then
      local c = a:automation_control(p, false)
      if not c:isnil() then out[#out + 1] = c end
    end
  end
  return out
end

local function dump_controls(tag)
  for t in Session:get_tracks():iter() do
    for _, c in ipairs(controls(plugin_of(t))) do
      say(string.format("CONTROL %s %s %s %.6g", tag, t:name(), word(c:name()), c:get_value()))
    end
  end
end

local function dump_descriptors(track)
  local plug = plugin_of(track):plugin(0)
  for n = 0, plug:parameter_count() - 1 do
    if plug:parameter_is_input(n) then
      local _, t = plug:get_parameter_descriptor(n, ARDOUR.ParameterDescriptor())
      local pd = t[2]
      local points = {}
      for label, value in pairs(ARDOUR.LuaAPI.desc_scale_points(pd)) do points[#points + 1] = word(label) .. ":" .. string.format("%g", value) end
      table.sort(points)
      say(string.format("DESC %s %s lower=%.6g upper=%.6g integer=%s enumeration=%s toggled=%s step=%.6g points=%s",
        track:name(), word(plug:parameter_label(n)), pd.lower, pd.upper, tostring(pd.integer_step), tostring(pd.enumeration),
        tostring(pd.toggled), pd.step, table.concat(points, "|")))
    end
  end
end

assert(AudioEngine:set_backend("None (Dummy)", "", ""))
if MODE == "make" then
  assert(create_session(W .. "/sess", "sess", 48000), "create_session failed")
  local order, mode = ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal
  local lv2 = Session:new_audio_track(2, 2, nil, 1, "LV2", order, mode, false, false):front()
  local vst3 = Session:new_audio_track(2, 2, nil, 1, "VST3", order, mode, false, false):front()
  local p = ARDOUR.LuaAPI.new_plugin(Session, URI, ARDOUR.PluginType.LV2, "")
  assert(not p:isnil(), "LV2 not found")
  lv2:add_processor_by_index(p, 0, nil, true)
  local v = ARDOUR.LuaAPI.new_plugin(Session, os.getenv("GW_VST3_ID") or "", ARDOUR.PluginType.VST3, "")
  assert(not v:isnil(), "VST3 not found")
  vst3:add_processor_by_index(v, 0, nil, true)
  dump_descriptors(lv2)
  dump_descriptors(vst3)
  for t in Session:get_tracks():iter() do
    for _, c in ipairs(controls(plugin_of(t))) do
      local value = OFF_STEP[t:name()][c:name()]
      if value then c:set_value(value, NG) end
    end
  end
  -- The controls' values reach the plug-ins in the process cycles that follow.
  ARDOUR.LuaAPI.usleep(1000000)
  dump_controls("set")
  assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
  close_session()
  say("saved")
elseif MODE == "reopen" then
  assert(load_session(W .. "/sess", "sess"), "load_session failed")
  ARDOUR.LuaAPI.usleep(1000000)
  dump_controls("reopened")
  assert(Session:save_state("reopened", false, false, false, false, false) == 0, "save failed")
  close_session()
  say("reopened")
end
