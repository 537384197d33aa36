"""Starts a private Xvfb for the desktop tests and benchmarks.

The screen is 1280x1024: GTK's file chooser does not fit on a smaller one.
"""
import os
import subprocess


def start_xvfb(screen='1280x1024x24'):
    """Returns the running Xvfb process and its display name (":N"); the caller ends it."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', screen, '-nolisten', 'tcp'],
                            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        display = reader.readline().strip()
    if not display:
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError('Xvfb did not start')
    return xvfb, ':' + display
