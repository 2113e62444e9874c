#!/usr/bin/env bash
# Runs a command with an X display: the current one when DISPLAY is set, otherwise a virtual
# framebuffer with a small window manager (window tests need one that maps and focuses windows).
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

if [ "${1:-}" = "--inner" ]; then
    shift
    evilwm >/dev/null 2>&1 &
    wm=$!
    rc=0
    "$@" || rc=$?
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    exit $rc
fi

exec xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" "$0" --inner "$@"
