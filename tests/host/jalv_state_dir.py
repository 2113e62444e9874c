#!/usr/bin/env python3
"""Writes a processor state as a jalv save folder (manifest.ttl, state.ttl) for `jalv -l`.

    jalv_state_dir.py PROCESSOR.state FOLDER

The ports' values are the state's own, as jalv saves them beside it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from jalv_values import write_state_dir  # noqa: E402
from juce_state import state_values  # noqa: E402

if __name__ == "__main__":
    state = open(sys.argv[1], "rb").read()
    write_state_dir(sys.argv[1], sys.argv[2], state_values(state))
