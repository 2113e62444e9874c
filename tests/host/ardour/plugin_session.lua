-- A headless Ardour 7 session for the window checks (run by ardour_window_edits.sh through
-- ardour7-lua, on the JACK server the check started): GW_WORK/sess with the tracks Stereo holding the LV2
-- and StereoVST3 holding the VST3, saved and closed. Env: GW_WORK, GW_URI, GW_VST3_ID.
local W, URI = os.getenv("GW_WORK"), os.getenv("GW_URI")
local function say(...) print(...); io.stdout:flush() end

assert(AudioEngine:set_backend("JACK", "ardour", ""))
assert(create_session(W .. "/sess", "sess", 48000), "create_session failed")
local order, mode = ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal
local lv2 = Session:new_audio_track(2, 2, nil, 1, "Stereo", order, mode, false, false):front()
local vst3 = Session:new_audio_track(2, 2, nil, 1, "StereoVST3", order, mode, false, false):front()

local p = ARDOUR.LuaAPI.new_plugin(Session, URI, ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "LV2 not found")
lv2:add_processor_by_index(p, 0, nil, true)
local v = ARDOUR.LuaAPI.new_plugin(Session, os.getenv("GW_VST3_ID") or "", ARDOUR.PluginType.VST3, "")
if v:isnil() then say("NO-VST3") else vst3:add_processor_by_index(v, 0, nil, true) end
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
close_session()
say("saved")
