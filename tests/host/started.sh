# Sourced by the host checks that start a JACK server and hosts. Each PID they start goes into
# the array `pids`; stop_started ends them in reverse order: clients first, the server last.
stop_started() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}
