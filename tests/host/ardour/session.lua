-- Headless Ardour 7 session for the host checks (run by ardour_checks.sh through ardour7-lua).
-- Env: GW_WORK (work folder), GW_URI, GW_SECS (take length, s), GW_VST3_ID (the VST3's unique id).
-- GW_MODE = make: creates GW_WORK/sess with the tracks Mono (1 in), Stereo and StereoVST3,
--   records the take played in through JACK (the side job starts at REC-READY; Ardour 7.3's Lua
--   has no import), inserts Gainwright (LV2 on Mono and Stereo, VST3 on StereoVST3), sets values
--   through Ardour's controls, saves and closes.
-- GW_MODE = align: reopens, moves each recorded region so that the take's first frame (GW_ALIGN
--   frames into the recording) sits at timeline 0, saves the snapshot "aligned", closes.
-- Printed lines: VALUE <tag> <track> name=value..., REGION <track> <file> start=<frames>.
local W, URI, MODE = os.getenv("GW_WORK"), os.getenv("GW_URI"), os.getenv("GW_MODE")
local SECS = tonumber(os.getenv("GW_SECS") or "15")
local NG = PBD.GroupControlDisposition.NoGroup
local function say(...) print(...); io.stdout:flush() end
local function sleep_s(s) ARDOUR.LuaAPI.usleep(math.floor(s * 1000000)) end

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

local function inserts()
  local r = {}
  for t in Session:get_tracks():iter() do
    local proc = t:nth_plugin(0)
    if not proc:isnil() then r[#r + 1] = { t = t, pi = proc:to_insert() } end
  end
  return r
end

-- Plug-in controls are named by the parameter's name (an LV2 port's name, a VST3 parameter's).
local function dump_values(tag)
  for _, x in ipairs(inserts()) do
    local v = {}
    for _, c in ipairs(controls(x.pi)) do v[#v + 1] = string.format("%s=%g", c:name():gsub(" ", "_"), c:get_value()) end
    say("VALUE " .. tag .. " " .. x.t:name() .. " " .. table.concat(v, " "))
  end
end

-- Recording needs the JACK server the player plays into; moving regions needs no audio at all.
if MODE == "make" then
  assert(AudioEngine:set_backend("JACK", "ardour", ""))
else
  assert(AudioEngine:set_backend("None (Dummy)", "", ""))
end
say("backend: " .. AudioEngine:current_backend_name())

if MODE == "make" then
  assert(create_session(W .. "/sess", "sess", 48000), "create_session failed")
  local order, mode = ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal
  local tracks = {
    Mono = Session:new_audio_track(1, 2, nil, 1, "Mono", order, mode, false, false):front(),
    Stereo = Session:new_audio_track(2, 2, nil, 1, "Stereo", order, mode, false, false):front(),
    StereoVST3 = Session:new_audio_track(2, 2, nil, 1, "StereoVST3", order, mode, false, false):front() }

  for t in Session:get_tracks():iter() do t:rec_enable_control():set_value(1, NG) end
  Session:maybe_enable_record(false)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  sleep_s(1)
  say("REC-READY")
  sleep_s(SECS + 2.5)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep_s(1.5)
  Session:disable_record(false, false)
  for t in Session:get_tracks():iter() do t:rec_enable_control():set_value(0, NG) end

  for _, name in ipairs({ "Mono", "Stereo" }) do
    local p = ARDOUR.LuaAPI.new_plugin(Session, URI, ARDOUR.PluginType.LV2, "")
    assert(not p:isnil(), "LV2 not found")
    tracks[name]:add_processor_by_index(p, 0, nil, true)
  end
  local v = ARDOUR.LuaAPI.new_plugin(Session, os.getenv("GW_VST3_ID") or "", ARDOUR.PluginType.VST3, "")
  if v:isnil() then say("NO-VST3") else tracks.StereoVST3:add_processor_by_index(v, 0, nil, true) end
  sleep_s(1)
  dump_values("inserted")

  -- Choices set by the values their labels carry in the bundle: Source "Vocal" (1), Character
  -- "Forward" (2), Aim "Off" (0); the saved processor state must hold exactly those choices.
  local sets = { Ride = 80, Source = 1, Character = 2, Aim = 0, ["Split Boost/Cut"] = 1 }
  for _, name in ipairs({ "Mono", "Stereo" }) do
    for _, c in ipairs(controls(tracks[name]:nth_plugin(0):to_insert())) do
      local value = sets[c:name()]
      if value then c:set_value(value, NG) end
    end
  end
  sleep_s(1)
  dump_values("set")
  assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
  close_session()
  say("saved")
elseif MODE == "align" then
  assert(load_session(W .. "/sess", "sess"), "load_session failed")
  dump_values("reopened")
  local align = tonumber(os.getenv("GW_ALIGN") or "0")
  for t in Session:get_tracks():iter() do
    for r in t:to_track():playlist():region_list():iter() do
      r:trim_front(Temporal.timepos_t(align)); r:set_position(Temporal.timepos_t(0))
      say(string.format("REGION %s %s start=%d length=%d", t:name(), r:name(), r:start():samples(), r:length():samples()))
    end
  end
  assert(Session:save_state("aligned", false, false, false, false, false) == 0, "save failed")
  close_session()
  say("aligned")
end
