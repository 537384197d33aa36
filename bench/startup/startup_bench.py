#!/usr/bin/env python3
"""Cold start to first paint and idle memory of the whole process tree, for the desktop app
and for the floor (a bare GTK + WebKitGTK window with an empty page), side by side.

usage: startup_bench.py APP FLOOR [--runs N] [--idle SECONDS]   (under dbus-run-session)
Starts its own Xvfb when DISPLAY is not set. Each program runs alternately, after one
unmeasured run each to fill the page cache; the median is printed.
"""
import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from xvfb import start_xvfb  # noqa: E402


def process_tree(root):
    parents = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as stat:
                    parents[int(entry)] = int(stat.read().rsplit(')', 1)[1].split()[1])
            except OSError:
                pass
    tree, frontier = [root], [root]
    while frontier:
        children = [pid for pid, parent in parents.items() if parent in frontier]
        tree += children
        frontier = children
    return tree


def memory_kib(pids):
    """Resident set and proportional set (shared pages split between their users), summed."""
    rss = pss = 0
    for pid in pids:
        try:
            with open(f'/proc/{pid}/smaps_rollup') as rollup:
                for line in rollup:
                    name, value = line.split(':', 1)
                    if name == 'Rss':
                        rss += int(value.split()[0])
                    elif name == 'Pss':
                        pss += int(value.split()[0])
        except OSError:
            pass
    return rss, pss


def run_once(program, idle_seconds, env):
    started = time.monotonic()
    process = subprocess.Popen([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    try:
        ready, _, _ = select.select([process.stdout], [], [], 60)
        line = process.stdout.readline() if ready else b''
        if line.strip() != b'painted':
            raise RuntimeError(f'{program} did not report a first paint')
        painted_ms = (time.monotonic() - started) * 1000
        time.sleep(idle_seconds)
        tree = process_tree(process.pid)
        rss, pss = memory_kib(tree)
        return painted_ms, rss / 1024, pss / 1024, len(tree)
    finally:
        for pid in reversed(process_tree(process.pid)[1:]):
            try:
                os.kill(pid, 9)
            except OSError:
                pass
        process.kill()
        process.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('app')
    parser.add_argument('floor')
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--idle', type=float, default=3.0)
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix='brivo-startup-bench-')
    env = dict(os.environ)
    for name in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME'):
        env[name] = os.path.join(work, name.lower())
    xvfb = None
    if not env.get('DISPLAY'):
        xvfb, env['DISPLAY'] = start_xvfb()
    try:
        programs = {'app': options.app, 'floor': options.floor}
        results = {name: [] for name in programs}
        for name, program in programs.items():
            run_once(program, 0.5, env)
        for _ in range(options.runs):
            for name, program in programs.items():
                results[name].append(run_once(program, options.idle, env))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)

    def median(name, index):
        return statistics.median(run[index] for run in results[name])

    print(f'{options.runs} runs each, medians; memory of the whole process tree after {options.idle:g} s idle')
    print(f'{"":28}{"app":>10}{"floor":>10}{"app/floor":>11}')
    for label, index, unit in (('start to first paint', 0, 'ms'), ('idle memory, RSS', 1, 'MiB'),
                               ('idle memory, PSS', 2, 'MiB')):
        app, floor = median('app', index), median('floor', index)
        print(f'{label + " (" + unit + ")":28}{app:10.0f}{floor:10.0f}{app / floor:10.2f}x')
    print(f'{"processes":28}{median("app", 3):10.0f}{median("floor", 3):10.0f}')


if __name__ == '__main__':
    main()
