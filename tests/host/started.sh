# Sourced by the host checks that start a JACK server and hosts. Each PID they start goes into
# the array `pids`; stop_started ends them in reverse order: clients first, the server last.
#
# A process still running 20 s after its SIGTERM is named and killed, so a check never waits out
# its whole time-out in silence (the message goes to standard output: the clean-up runs with
# standard error shut). When that process is a host, stop_started returns 1: the plug-in's
# shutdown runs in the host, and a host that hangs closing it is the plug-in's fault. A JACK
# server or tool that hangs on its way out costs only the kill.
stop_grace_seconds=20

still_running() { # pid: alive and not a zombie waiting to be reaped
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
    [[ -n "$state" && "$state" != Z* ]]
}

stop_started() {
    local stuck_host=0 pid name tenths
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid="${pids[i]}"
        kill "$pid" 2>/dev/null || true
        for ((tenths = stop_grace_seconds * 10; tenths > 0; tenths--)); do
            still_running "$pid" || break
            sleep 0.1
        done
        if still_running "$pid"; then
            name="$(ps -o comm= -p "$pid" 2>/dev/null || true)"
            echo "${name:-process} ($pid) did not stop within $stop_grace_seconds s of SIGTERM: killed"
            kill -9 "$pid" 2>/dev/null || true
            case "$name" in jalv* | ardour* | Ardour* | gainwright*) stuck_host=1 ;; esac
        fi
        wait "$pid" 2>/dev/null || true
    done
    return $stuck_host
}
