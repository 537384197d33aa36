#!/usr/bin/env python3
"""The canvas and an edit's cost in the desktop window (WebKitGTK), driven through
WebKitWebDriver with the real pointer and keyboard, on the playlists and with the in-page
probes of the Chromium benchmarks (bench/ui/canvas_bench.mjs, bench/ui/edit_bench.mjs):
  1. 500 items, 600 edges: from the playlist's answer reaching the page to every node and
     edge in view drawn, and the frame after painted;
  2. dragging one node among 500 (and 2,000): per step, from the pointer move to the end of
     the frame it is drawn in (median of each run); at 2,000 also the whole selection after
     Select all (Ctrl+A on the canvas), dragged by the same node in the same window right
     after, and its ratio to one node (as bench/ui/selection_bench.mjs in Chromium);
  3. work on a group: after the whole-selection drag at 2,000 items, every `next` cleared
     and Edit -> Link in order chosen, from the click to the frame after the one that shows
     the links, against two frames plus the live check (timed alone in the page); at 500
     items, every item deleted and the 500 files dropped again in one drop, from the drop
     to the frame after, against opening the 500 items (figure 1);
  4. an edit, 2,000 items against 10, sizes alternating run by run: (a) another jump_to
     chosen in the inspector's select, (b) elapsed_ms typed key by key; from the input
     event to the end of the next frame.
Prints the median of the runs' figures and their spread [min-max], and the goals.

usage: desktop_bench.py AUTOMATION-APP [--runs N] [--chromium BENCH_UI_DIR WEB_HOST]
                        [--variant NAME:VAR=VALUE,...]... [--other-app NAME:AUTOMATION-APP]...
                        [--group-drag-only]
  (under dbus-run-session; starts its own Xvfb when DISPLAY is not set)
With --chromium each run starts with one run of the Chromium benchmarks, and the figures of
both windows are printed side by side. Each --variant also measures the window with those
environment settings (WebKit's rendering switches), in turns with the app as shipped; each
--other-app measures another build of the app the same way (e.g. the one before a change).
--group-drag-only measures the two drags at 2,000 items alone.
BRIVO_BENCH_RUNS=N also sets the number of runs (default 3). Each run starts the app afresh.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
from desktop_driver import DesktopSession  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

# The Chromium runs draw into a 1100x720 page; the window is given the same size.
VIEWPORT = (1100, 720)
DRAG_STEPS = 40
CHOICES = 30
KEY_GROUPS = ['2500', '1750', '3125', '4000', '6250', '1500', '2750', '9000']
FRAME_MS = 1000 / 60
CONTROL = '\ue009'

WAIT_FRAMES = 'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));'


def page_material():
    out = subprocess.run(['node', os.path.join(HERE, 'pageMaterial.mjs')], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


class Window:
    """The app started afresh for one run; each play-root is opened from the start screen,
    after a reload."""

    def __init__(self, app, scripts, env):
        self.scripts = scripts
        self.desktop = DesktopSession(app, timeout=240, env=env)
        self.driver = self.desktop.driver
        self.fit_viewport()

    def end(self):
        self.desktop.end()

    def fit_viewport(self):
        """Sizes the window so that the page gets the Chromium page's size."""
        width, height = VIEWPORT
        for _ in range(3):
            inner = self.driver.run('return [innerWidth, innerHeight];')
            if inner == list(VIEWPORT):
                return
            rect = self.driver.session_call('GET', '/window/rect')
            width, height = rect['width'] + VIEWPORT[0] - inner[0], rect['height'] + VIEWPORT[1] - inner[1]
            self.driver.session_call('POST', '/window/rect', {'width': width, 'height': height})
        inner = self.driver.run('return [innerWidth, innerHeight];')
        print(f'  (the page is {inner[0]}x{inner[1]}, not {VIEWPORT[0]}x{VIEWPORT[1]})', flush=True)

    def open(self, root, prepare, ready):
        self.desktop.show_start_screen_of(root)
        self.driver.run(prepare + ';'
                        '[...document.querySelectorAll("button")].find((b) => b.textContent === "Open").click();'
                        'return true;')
        shown = self.driver.run(f'for (let i = 0; i < 3600 && !({ready}); i++) await new Promise((r) => setTimeout(r, 50));'
                                f'return ({ready}) ? "" : document.body.innerText.slice(0, 300);')
        if shown:
            raise AssertionError(f'{root} did not open: {shown!r}')

    # The canvas ---------------------------------------------------------------------

    def open_canvas(self, root):
        s = self.scripts
        self.open(root, s['canvasInView'] + s['canvasProbe'] + s['hostPlaylistAnswer'],
                  'window.__bench.drawnAt !== null')
        return self.driver.run('return window.__bench.drawnAt;')

    def drag(self, item, whole_selection=False):
        """Drags `item` with the real pointer: one WebDriver call per step, each waiting for
        its sample, as the Chromium runner waits for each step's frame. With
        `whole_selection`, every item is selected first with the canvas's Ctrl+A, so all of
        them follow the pointer."""
        # The view moves to the item, which is drawn once it is in view.
        self.driver.run('window.brivoEditor.apply("focusItem", args[0], performance.now());'
                        'await new Promise((r) => setTimeout(r, 600));'
                        'const drawn = () => [...document.querySelectorAll(".canvas-node__label")]'
                        '  .some((label) => label.textContent === args[0]);'
                        'for (let i = 0; i < 200 && !drawn(); i++) await new Promise((r) => setTimeout(r, 50));'
                        'return true;', item)
        count = self.driver.run('return window.brivoEditor.state().document.playlist.length;')
        if whole_selection:
            # The canvas's own key, typed on the real keyboard while the canvas has the focus.
            self.driver.run('document.querySelector(".canvas-panel__dropzone").focus(); return true;')
            self.keys([{'type': 'keyDown', 'value': CONTROL}, {'type': 'keyDown', 'value': 'a'},
                       {'type': 'keyUp', 'value': 'a'}, {'type': 'keyUp', 'value': CONTROL}])
            self.driver.run('for (let i = 0; i < 200 && window.brivoEditor.state().selectedIds.size !== args[0]; i++)'
                            '  await new Promise((r) => setTimeout(r, 50));'
                            'if (window.brivoEditor.state().selectedIds.size !== args[0])'
                            '  throw new Error("Ctrl+A selected " + window.brivoEditor.state().selectedIds.size);'
                            + WAIT_FRAMES + 'return true;', count)
        every = 'return Object.fromEntries(window.brivoEditor.state().positions);'
        before = self.driver.run(every)
        node = self.driver.element('xpath', '//*[contains(@class, "react-flow__node ")]'
                                   f'[.//*[contains(@class, "canvas-node__label") and .="{item}"]]')
        height = self.driver.run('return args[0].getBoundingClientRect().height;', node)
        # 20 px below the node's top, as in Chromium; the first moves past the threshold
        # start React Flow's drag.
        self.driver.pointer([{'type': 'pointerMove', 'duration': 0, 'origin': node, 'x': 0, 'y': int(20 - height / 2)},
                             {'type': 'pointerDown', 'button': 0}]
                            + [{'type': 'pointerMove', 'duration': 0, 'origin': 'pointer', 'x': 2, 'y': 2}] * 4)
        self.driver.run('Object.assign(window.__bench, {samples: [], parts: [], sampling: true}); return true;')
        for step in range(1, DRAG_STEPS + 1):
            self.driver.pointer([{'type': 'pointerMove', 'duration': 0, 'origin': 'pointer', 'x': 3, 'y': 2}])
            # A frame that never comes fails the run rather than holding it.
            self.driver.run('const until = performance.now() + 10000;'
                            'while (window.__bench.samples.length < args[0]) {'
                            '  if (performance.now() > until) throw new Error("no frame drew drag step " + args[0]);'
                            '  await new Promise((r) => { requestAnimationFrame(r); setTimeout(r, 100); });'
                            '}'
                            'return true;', step)
        samples, parts = self.driver.run('window.__bench.sampling = false;'
                                         'return [window.__bench.samples, window.__bench.parts];')
        self.driver.pointer([{'type': 'pointerUp', 'button': 0}])
        after = self.driver.run('await new Promise((r) => setTimeout(r, 600));' + every)
        moved = sum(1 for key, at in after.items() if key in before and before[key] != at)
        expected = count if whole_selection else 1
        if moved != expected or after.get(item) == before.get(item):
            raise AssertionError(f'{moved} nodes moved, not {expected}')
        return statistics.median(samples), split(parts)

    # Work on a group -----------------------------------------------------------------

    def link_in_order(self):
        """Link in order on every item, none of which has a `next`, from the Edit menu: the
        time from the click to the frame after the one that shows it, and the live check alone."""
        return self.driver.run(
            'const editor = window.brivoEditor;'
            'const ids = editor.state().document.playlist.map((item) => item.id);'
            'editor.apply("updateFieldsOfMany", ids, {next: undefined});'
            'editor.apply("selectAll");' + WAIT_FRAMES +
            'const button = (selector, text) => [...document.querySelectorAll(selector)].find((b) => b.textContent === text);'
            'button(".menu-bar__label", "Edit").click();' + WAIT_FRAMES +
            'const started = performance.now();'
            'button(".menu-bar__dropdown button", "Link in order").click();'
            'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));'
            'const ms = performance.now() - started;'
            'const linked = editor.state().document.playlist.filter((item) => item.next).length;'
            'if (linked !== ids.length - 1) throw new Error(`Link in order linked ${linked} of ${ids.length}`);'
            'const checks = [];'
            'for (let i = 0; i < 15; i++) { const t = performance.now(); editor.issues(); checks.push(performance.now() - t); }'
            'checks.sort((a, b) => a - b);'
            'return [ms, checks[7]];')

    def drop_again(self):
        """Every item deleted, then all their files dropped in one drop, as the library's
        drag of a selection carries them: from the drop to the frame after the one that
        shows them."""
        return self.driver.run(
            'const editor = window.brivoEditor;'
            'const items = editor.state().document.playlist;'
            'const payloads = items.map((item) => ({relativePath: item.file, kind: item.type}));'
            'editor.apply("deleteItems", items.map((item) => item.id));' + WAIT_FRAMES +
            'const area = document.querySelector(".canvas-panel__dropzone").getBoundingClientRect();'
            'const data = new DataTransfer();'
            'data.setData("application/brivo-item", JSON.stringify({...payloads[0], items: payloads}));'
            'const options = {bubbles: true, cancelable: true, dataTransfer: data,'
            '  clientX: area.left + 40, clientY: area.top + 40};'
            'const target = document.querySelector(".react-flow__pane") ?? document.querySelector(".canvas-panel__dropzone");'
            'target.dispatchEvent(new DragEvent("dragover", options));'
            'const started = performance.now();'
            'target.dispatchEvent(new DragEvent("drop", options));'
            'await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));'
            'const ms = performance.now() - started;'
            'const placed = editor.state().document.playlist.length;'
            'if (placed !== payloads.length) throw new Error(`the drop placed ${placed} of ${payloads.length}`);'
            'return ms;')

    # An edit ------------------------------------------------------------------------

    def take(self):
        """The samples noted since the last take, and their parts."""
        return self.driver.run('while (window.__editProbe.pending > 0) await new Promise((r) => setTimeout(r, 5));'
                               'return [window.__editProbe.samples.splice(0), window.__editProbe.parts.splice(0)];')

    def edits(self, root, count):
        self.open(root, 'window.brivoTestHooks = true;',
                  'window.brivoEditor && document.querySelector(".canvas-panel__status-ok, .canvas-panel__status-bar")'
                  ' && !document.querySelector(".canvas-panel__loading")')
        self.driver.run('window.brivoEditor.apply("select", "clip1.mp4");' + WAIT_FRAMES + 'return true;')
        self.driver.run(self.scripts['editProbe'] + WAIT_FRAMES + 'return true;')
        self.take()

        # (a) An option of the first jump_to chosen as a user does: a click on it.
        for i in range(CHOICES):
            option = self.driver.element(
                'xpath', f'(//select[@aria-label="jump_to"])[1]/option[@value="clip{(i * 13 + 2) % count}.mp4"]')
            self.driver.session_call('POST', f'/element/{element_id(option)}/click', {})
            self.driver.run(WAIT_FRAMES + 'return true;')
        choose, choose_parts = self.take()
        chosen = self.driver.run('return window.brivoEditor.state().document.playlist[1].serial_triggers[0].jump_to;')
        if chosen != f'clip{((CHOICES - 1) * 13 + 2) % count}.mp4':
            raise AssertionError(f'the last choice did not reach the document: jump_to is {chosen!r}')

        # (b) Keys typed into the first elapsed_ms field, the field's text selected before each group.
        field = self.driver.element('css selector', 'input[aria-label="elapsed_ms"]')
        self.driver.session_call('POST', f'/element/{element_id(field)}/click', {})
        self.driver.run(WAIT_FRAMES + 'return true;')
        self.take()
        for group in KEY_GROUPS:
            self.keys([{'type': 'keyDown', 'value': CONTROL}, {'type': 'keyDown', 'value': 'a'},
                       {'type': 'keyUp', 'value': 'a'}, {'type': 'keyUp', 'value': CONTROL}])
            for key in group:
                self.keys([{'type': 'keyDown', 'value': key}, {'type': 'keyUp', 'value': key}])
                self.driver.run(WAIT_FRAMES + 'return true;')
        typed, typed_parts = self.take()
        expected = len(''.join(KEY_GROUPS))
        if len(typed) != expected or len(choose) != CHOICES:
            raise AssertionError(f'{len(choose)} choices and {len(typed)} keys were noted, not {CHOICES} and {expected}')
        value = self.driver.run('return document.querySelector(\'input[aria-label="elapsed_ms"]\').value;')
        if value != KEY_GROUPS[-1]:
            raise AssertionError(f'the field shows {value!r} after typing {KEY_GROUPS[-1]}')
        return statistics.median(choose), split(choose_parts), statistics.median(typed), split(typed_parts)

    def keys(self, actions):
        self.driver.session_call('POST', '/actions', {'actions': [{'type': 'key', 'id': 'keyboard', 'actions': actions}]})


def split(parts):
    """The median of each part of the samples: [to the frame's start, the frame]."""
    return [statistics.median(part[0] for part in parts), statistics.median(part[1] for part in parts)]


def element_id(element):
    return next(iter(element.values()))


def spread(values):
    return f'{statistics.median(values):7.1f} ms [{min(values):.1f}-{max(values):.1f}]'


def parse_variant(text):
    """NAME:VAR=VALUE,VAR=VALUE -> (NAME, {VAR: VALUE})."""
    name, _, settings = text.partition(':')
    return name, dict(setting.split('=', 1) for setting in settings.split(',') if setting)


def measure_once(app, env, material, run, runs, figures, group_drag_only=False):
    """One run's figures in a fresh app, into `figures` as they come: the canvas at 500
    (and, in the first three runs, 2,000) items, then the edits at both sizes."""
    window = Window(app, material['scripts'], env)
    try:
        for spec in material['canvas']:
            count = spec['count']
            if count > 500 and run >= min(runs, 3) and not group_drag_only:
                continue
            if group_drag_only and count != 2000:
                continue
            figures[f'open {count}'] = window.open_canvas(spec['root'])
            figures[f'drag {count}'], figures[f'drag {count} split'] = window.drag(spec['dragged'])
            if count == 2000:
                figures['group 2000'], figures['group 2000 split'] = window.drag(spec['dragged'], True)
                if not group_drag_only:
                    figures['link 2000'], figures['live check 2000'] = window.link_in_order()
            elif count == 500 and not group_drag_only:
                figures['drop 500'] = window.drop_again()
        for spec in [] if group_drag_only else material['edit']:
            count = spec['count']
            (figures[f'choose {count}'], figures[f'choose {count} split'],
             figures[f'type {count}'], figures[f'type {count} split']) = window.edits(spec['root'], count)
    finally:
        window.end()


def measure(app, runs, material, variants, chromium_bench, group_drag_only=False):
    """Every figure, as lists of per-run values: Chromium's (when `chromium_bench` names
    its folder and host) and each desktop variant's. They take turns run by run, so that
    all meet the same machine load."""
    chromium = {} if chromium_bench else None
    desktop = {name: {} for name, *_ in variants}
    for run in range(runs):
        if chromium_bench:
            once = run_chromium(*chromium_bench)
            for key, values in once.items():
                chromium.setdefault(key, []).extend(values)
            print(f'  Chromium, run {run + 1}: ' + ', '.join(f'{key} {values[0]:.1f}' for key, values in once.items()
                                                              if not key.endswith('split')) + ' (ms)', flush=True)
        for name, settings, *other in variants:
            once = {}
            try:
                measure_once(other[0] if other else app, dict(os.environ, **settings), material, run, runs, once,
                             group_drag_only)
            except (AssertionError, OSError) as error:
                # A switch may leave the window unable to draw in time: say so, keep what was
                # measured, and go on with the others.
                print(f'  desktop {name}, run {run + 1} failed: {str(error)[:300]}', flush=True)
            for key, value in once.items():
                desktop[name].setdefault(key, []).append(value)
            shown = ', '.join(f'{key} {value:.1f}' for key, value in once.items() if not key.endswith('split'))
            print(f'  desktop {name}, run {run + 1}: {shown} (ms)', flush=True)
    return chromium, desktop


ROWS = [
    ('open 500', 'open: 500 items, 600 edges, to painted', None),
    ('drag 500', 'drag: per step among 500', FRAME_MS),
    ('open 2000', 'open: 2,000 items, 2,400 edges, to painted', None),
    ('drag 2000', 'drag: per step among 2,000', None),
    ('group 2000', 'drag: all 2,000 selected, per step', None),
    ('link 2000', 'Link in order, 2,000 items', None),
    ('live check 2000', 'the live check alone, 2,000 items', None),
    ('drop 500', 'a drop of 500 files, to painted', None),
    ('choose 10', 'edit (a) jump_to chosen, 10 items', None),
    ('choose 2000', 'edit (a) jump_to chosen, 2,000 items', 2 * FRAME_MS),
    ('type 10', 'edit (b) elapsed_ms typed, 10 items', None),
    ('type 2000', 'edit (b) elapsed_ms typed, 2,000 items', 2 * FRAME_MS),
]
WIDTH = 26


def report(desktop, chromium, variants):
    names = [name for name, *_ in variants]
    columns = ([('Chromium', chromium)] if chromium else []) + [(f'desktop {name}', desktop[name]) for name in names]
    print()
    print('median of the runs [min-max], every figure from this one command')
    for name, settings, *other in variants:
        print(f'  desktop {name}: ' + (f'the app {other[0]}' if other else
                                       ' '.join(f'{k}={v}' for k, v in settings.items()) or 'the settings the app ships with'))
    print(f'  {"":44}' + ''.join(f'{title:>{WIDTH}}' for title, _ in columns)
          + ('   desktop/Chromium' if chromium else ''))
    for key, label, goal in ROWS:
        line = f'  {label:44}' + ''.join(f'{spread(figs[key]) if key in figs else "":>{WIDTH}}' for _, figs in columns)
        first = desktop[names[0]]
        if chromium and key in chromium and key in first:
            line += f'   {statistics.median(first[key]) / statistics.median(chromium[key]):8.2f}x'
        print(line)
    print('goals in the desktop window (drag step among 500 <= 16.7 ms; an edit at 2,000 items <= 2 frames, 33.3 ms):')
    for name in names:
        figs = desktop[name]
        verdicts = [f'{key} {"met" if statistics.median(figs[key]) <= goal else "NOT met"}'
                    for key, _, goal in ROWS if goal and key in figs]
        ratios = [f'edit ({kind}) 2,000/10 items {statistics.median(figs[f"{key} 2000"]) / statistics.median(figs[f"{key} 10"]):.2f}x'
                  for kind, key in (('a', 'choose'), ('b', 'type')) if f'{key} 2000' in figs and f'{key} 10' in figs]
        if 'group 2000' in figs and 'drag 2000' in figs:
            # Both drags are measured in the same window one after the other: the run's own
            # ratios show how far the load of the moment moved the median's.
            ratio = statistics.median(figs['group 2000']) / statistics.median(figs['drag 2000'])
            per_run = [group / one for group, one in zip(figs['group 2000'], figs['drag 2000'])]
            ratios.append(f'whole selection/one node at 2,000 {ratio:.2f}x (per run [{min(per_run):.2f}-'
                          f'{max(per_run):.2f}]; goal <= 1.5x, {"met" if ratio <= 1.5 else "NOT met"})')
        if 'link 2000' in figs and 'live check 2000' in figs:
            per_run = [link / (2 * FRAME_MS + check) for link, check in zip(figs['link 2000'], figs['live check 2000'])]
            ratio = statistics.median(per_run)
            ratios.append(f'Link in order/(2 frames + live check) {ratio:.2f}x (per run [{min(per_run):.2f}-'
                          f'{max(per_run):.2f}]; goal <= 1x, {"met" if ratio <= 1 else "NOT met"})')
        if 'drop 500' in figs and 'open 500' in figs:
            ratio = statistics.median(figs['drop 500']) / statistics.median(figs['open 500'])
            ratios.append(f'drop of 500 files/opening 500 items {ratio:.2f}x (goal <= 1.5x, '
                          f'{"met" if ratio <= 1.5 else "NOT met"})')
        print(f'  desktop {name}: ' + '; '.join(verdicts + ratios))
    print('where a step goes, medians: event to the frame\'s start (handlers, React, waiting for the frame)'
          ' + the frame (animation frame callbacks to its end: style, layout, paint)')
    for name, figs in columns:
        parts = [f'{key}: {statistics.median(p[0] for p in figs[key + " split"]):.1f} + '
                 f'{statistics.median(p[1] for p in figs[key + " split"]):.1f}'
                 for key in ('drag 500', 'drag 2000', 'group 2000', 'choose 10', 'choose 2000', 'type 10', 'type 2000')
                 if key + ' split' in figs]
        print(f'  {name}: ' + '; '.join(parts) + ' (ms)')


def run_chromium(bench_ui, web_host):
    """One run of the Chromium benchmarks, and their figures; what they print is shown only
    when they fail."""
    figures = {}
    env = dict(os.environ, BRIVO_WEB=web_host, BRIVO_BENCH_RUNS='1')
    for name in ('canvas_bench.mjs', 'edit_bench.mjs'):
        with tempfile.NamedTemporaryFile(suffix='.json') as out:
            done = subprocess.run(['node', os.path.join(bench_ui, name)], env=dict(env, BRIVO_BENCH_JSON=out.name),
                                  capture_output=True, text=True)
            if done.returncode != 0:
                raise RuntimeError(f'{name} failed:\n{done.stdout}{done.stderr}')
            with open(out.name) as written:
                figures.update(json.load(written))
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('app')
    parser.add_argument('--runs', type=int, default=int(os.environ.get('BRIVO_BENCH_RUNS', 3)))
    parser.add_argument('--chromium', nargs=2, metavar=('BENCH_UI_DIR', 'WEB_HOST'))
    parser.add_argument('--variant', action='append', default=[], metavar='NAME:VAR=VALUE,...',
                        help='also measure the window with these environment settings, e.g. '
                             'cpu:WEBKIT_SKIA_ENABLE_CPU_RENDERING=1')
    parser.add_argument('--other-app', action='append', default=[], metavar='NAME:AUTOMATION-APP',
                        help='also measure another build of the app, e.g. before:/tmp/old-automation')
    parser.add_argument('--group-drag-only', action='store_true', help='measure only the two drags at 2,000 items')
    options = parser.parse_args()
    variants = ([('as shipped', {})] + [parse_variant(text) for text in options.variant]
                + [(name, {}, path) for name, _, path in (text.partition(':') for text in options.other_app)])

    work = tempfile.mkdtemp(prefix='brivo-desktop-bench-')
    for name in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME'):
        os.environ[name] = os.path.join(work, name.lower())
        os.makedirs(os.environ[name])
    os.environ.pop('WAYLAND_DISPLAY', None)
    xvfb = None
    if not os.environ.get('DISPLAY'):
        xvfb, os.environ['DISPLAY'] = start_xvfb()
    material = page_material()
    try:
        print(f'desktop window under {"its own Xvfb" if xvfb else "DISPLAY " + os.environ["DISPLAY"]}, '
              f'{options.runs} runs' + (', each after one run of the Chromium benchmarks' if options.chromium else ''),
              flush=True)
        chromium, desktop = measure(options.app, options.runs, material, variants, options.chromium,
                                    options.group_drag_only)
    finally:
        for spec in material['canvas'] + material['edit']:
            shutil.rmtree(spec['root'], ignore_errors=True)
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)
    report(desktop, chromium, variants)


if __name__ == '__main__':
    main()
