# Sourced by the Ardour checks after jack_session.sh (which makes $work, HOME and XDG_CONFIG_HOME
# temporary and gives `fail`): puts the built bundles where Ardour 7 looks for them and has its
# VST3 scanner take the VST3, as a first start of Ardour would.

# install_bundles_for_ardour LV2-BUNDLE VST3-BUNDLE
install_bundles_for_ardour() {
    export LV2_PATH="$work/lv2" VST3_PATH="$HOME/.vst3"
    export GW_WORK="$work" GW_URI="https://fernwick.audio/plugins/gainwright"
    mkdir -p "$HOME/.vst3" "$LV2_PATH"
    cp -r "$1" "$LV2_PATH/"
    cp -r "$2" "$HOME/.vst3/"
    # Ardour takes its VST3 scanner's cache as current only when it is newer than the bundle by
    # its file times (a copy and a scan within one second would not be).
    find "$HOME/.vst3" -exec touch -d '1 hour ago' {} +
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/$(basename "$2")" \
        >"$work/scan.log" 2>&1 || fail "Ardour's VST3 scanner refused the bundle"
}

# The VST3's id as the scanner cached it, which the session scripts add the VST3 by (GW_VST3_ID).
export_scanned_vst3_id() {
    GW_VST3_ID="$(grep -ho 'uid="[0-9A-F]*"' "$HOME"/.cache/ardour7/vst/*.v3i | head -1 | cut -d'"' -f2)"
    [ -n "$GW_VST3_ID" ] || fail "no VST3 in Ardour's scanner cache"
    export GW_VST3_ID
}

# write_ardour_config [MORE-OPTIONS [MORE-SECTIONS]]: Ardour's configuration in the temporary
# XDG_CONFIG_HOME. It uses VST3s and discovers plug-ins on start: a session takes a VST3 from the
# scanner's cache only then, otherwise it lists the bundle as new and never loads it. The
# arguments are more <Option> lines and more sections of the <Ardour> element.
write_ardour_config() {
    mkdir -p "$XDG_CONFIG_HOME/ardour7"
    {
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<Ardour>' '  <Config>' \
            '    <Option name="discover-plugins-on-start" value="1"/>' '    <Option name="use-vst3" value="1"/>'
        [ -z "${1:-}" ] || printf '%s\n' "$1"
        printf '%s\n' '  </Config>'
        [ -z "${2:-}" ] || printf '%s\n' "$2"
        printf '%s\n' '</Ardour>'
    } >"$XDG_CONFIG_HOME/ardour7/config"
}
