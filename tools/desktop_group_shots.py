#!/usr/bin/env python3
"""Pictures of building with groups in the desktop window, at 1600x1000 under a private
Xvfb: a show of 48 videos and 12 images put together from an empty play-root the way an
author does (library range, real drag, Edit menu), then
  1-group-selection.png   six nodes picked with Shift+click, the inspector naming them;
  2-edit-menu.png         the Edit menu open over that selection;
  3-group-inspector.png   six images whose timeouts differ: "N items selected", the shared
                          fields, one of them mixed.
Each with a crop of its detail at full size beside it, for looking at them closely.

usage: dbus-run-session -- python3 tools/desktop_group_shots.py AUTOMATION-APP OUT-DIR
"""
import json
import os
import shutil
import struct
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_driver import DesktopSession, drag_with_x_pointer  # noqa: E402
from x11 import X11, write_png  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CLIP = os.path.join(HERE, '..', 'ui', 'e2e', 'testdata', 'frame-64x48.webm')
WINDOW = (1600, 1000)
CONTROL, SHIFT, ESCAPE = '\ue009', '\ue008', '\ue00c'
STILL = ('for (let last = null, now; ; last = now) {'
         '  now = document.querySelector(".react-flow__viewport").style.transform;'
         '  if (now === last) break;'
         '  await new Promise((r) => setTimeout(r, 300));'
         '} return true;')


def png(width, height, rgb):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + bytes(rgb) * width for _ in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


class Shots:
    def __init__(self, app, out, x11):
        self.out, self.x11 = out, x11
        self.desktop = DesktopSession(app, timeout=120)
        self.driver = self.desktop.driver

    def save(self, name, crop=None):
        time.sleep(0.8)  # the last frame drawn
        window = self.x11.window_with_role('main')
        width, height = self.x11.size(window)
        write_png(os.path.join(self.out, name + '.png'), width, height, self.x11.pixels(window, 0, 0, width, height))
        if crop:
            x, y, w, h = crop
            write_png(os.path.join(self.out, name + '-detail.png'), w, h, self.x11.pixels(window, x, y, w, h))

    def element(self, kind, name):
        xpath = {'row': '//li[contains(@class, "library-panel__item")]'
                        f'[.//*[contains(@class, "library-panel__item-name") and .="{name}"]]',
                 'node': '//*[contains(@class, "react-flow__node ")]'
                         f'[.//*[contains(@class, "canvas-node__label") and .="{name}"]]'}[kind]
        return self.driver.element('xpath', xpath)

    def click(self, element, shift=False):
        keys = [{'type': 'keyDown', 'value': SHIFT}] + [{'type': 'pause'}] * 3 + [{'type': 'keyUp', 'value': SHIFT}]
        self.driver.session_call('POST', '/actions', {'actions': ([
            {'type': 'key', 'id': 'keyboard', 'actions': keys}] if shift else []) + [
            {'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'}, 'actions': [
                {'type': 'pause'}, {'type': 'pointerMove', 'duration': 0, 'origin': element, 'x': 0, 'y': -10},
                {'type': 'pointerDown', 'button': 0}, {'type': 'pointerUp', 'button': 0}, {'type': 'pause'}]}]})

    def keys(self, *values):
        actions = [{'type': 'keyDown', 'value': v} for v in values] + [{'type': 'keyUp', 'value': v} for v in reversed(values)]
        self.driver.session_call('POST', '/actions', {'actions': [{'type': 'key', 'id': 'keyboard', 'actions': actions}]})

    def menu(self, label, entry=None):
        self.driver.run(
            'const find = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent === text);'
            'find(".menu-bar__label", args[0]).click();'
            'if (!args[1]) return true;'
            'while (!find(".menu-bar__dropdown button", args[1])) await new Promise((r) => setTimeout(r, 20));'
            'find(".menu-bar__dropdown button", args[1]).click(); return true;', label, entry)

    def park(self):
        """Both pointers rest on the status bar, so that nothing shows a hover."""
        left, top = self.x11.origin(self.x11.window_with_role('main'))
        self.x11.move_pointer(left + 1000, top + WINDOW[1] - 40)
        self.driver.pointer([{'type': 'pointerMove', 'duration': 0, 'origin': 'viewport',
                              'x': 1000, 'y': WINDOW[1] - 40}])

    def placed(self, count):
        self.driver.run('while (window.brivoEditor.state().document.playlist.length !== args[0])'
                        '  await new Promise((r) => setTimeout(r, 100)); return true;', count)

    def drop_section(self, first, target):
        """The first row clicked, Ctrl+A for its section, the rows dragged to `target`."""
        self.driver.run('args[0].scrollIntoView({block: "center"}); return true;', self.element('row', first))
        self.click(self.element('row', first))
        self.keys(CONTROL, 'a')
        drag_with_x_pointer(self.driver, self.x11, self.element('row', first), target)
        self.park()


def main():
    app, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix='brivo-group-shots-')
    for name in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME'):
        os.environ[name] = os.path.join(work, name.lower())
        os.makedirs(os.environ[name])
    xvfb, os.environ['DISPLAY'] = start_xvfb('1920x1200x24')
    os.environ.pop('WAYLAND_DISPLAY', None)
    x11 = X11(os.environ['DISPLAY'])
    root = os.path.join(work, 'museum')
    videos = [f'room {i:02d}.webm' for i in range(1, 49)]
    images = [f'plate {i:02d}.png' for i in range(1, 13)]
    for sub in ('videos', 'images'):
        os.makedirs(os.path.join(root, sub))
    for name in videos:
        shutil.copyfile(CLIP, os.path.join(root, 'videos', name))
    for i, name in enumerate(images):
        with open(os.path.join(root, 'images', name), 'wb') as f:
            f.write(png(64, 48, (40 + 15 * i, 120, 200 - 10 * i)))
    with open(os.path.join(root, 'playlist.brv'), 'w') as f:
        json.dump({'play_start': '', 'media_path': '.', 'playlist': []}, f)
    shots = None
    try:
        shots = Shots(app, out, x11)
        driver = shots.driver
        driver.session_call('POST', '/window/rect', {'width': WINDOW[0], 'height': WINDOW[1]})
        shown = shots.desktop.open_last_play_root(
            root, 'document.querySelectorAll(".library-panel__item").length === 60', 'window.brivoTestHooks = true;')
        if shown:
            raise AssertionError('the play-root did not open: ' + shown)
        zone = driver.run('const b = document.querySelector(".canvas-panel__dropzone").getBoundingClientRect();'
                          'return [Math.round(b.left), Math.round(b.top)];')
        shots.drop_section(videos[0], [zone[0] + 40, zone[1] + 60])
        shots.placed(48)
        shots.menu('Edit', 'Link in order as a loop')
        # Room to the right of the videos for the images: fit, then one step out.
        shots.menu('View', 'Zoom to fit')
        driver.run(STILL)
        driver.run('document.querySelector(".react-flow__controls-zoomout").click(); return true;')
        driver.run(STILL)
        right = driver.run('const box = [...document.querySelectorAll(".react-flow__node")]'
                           '  .find((n) => n.textContent.includes(args[0])).getBoundingClientRect();'
                           'return [Math.round(box.right + 50), Math.round(box.top)];', videos[6])
        shots.drop_section(images[0], right)
        shots.placed(60)
        shots.menu('Edit', 'Link in order')
        shots.menu('View', 'Zoom to fit')
        driver.run(STILL)

        # (1) A group picked on the canvas: a click, then Shift+clicks.
        shots.click(shots.element('node', videos[8]))
        for name in (videos[9], videos[10], videos[15], videos[16], videos[17]):
            shots.click(shots.element('node', name), shift=True)
        shots.park()
        shots.save('1-group-selection', crop=(330, 180, 560, 280))
        # (2) The Edit menu over it.
        shots.menu('Edit')
        shots.save('2-edit-menu', crop=(0, 0, 320, 230))
        shots.keys(ESCAPE)
        if driver.run('return !!document.querySelector(".menu-bar__dropdown");'):
            shots.menu('Edit')
        # (3) Six images whose timeouts differ and whose on_start_send agree.
        driver.run('const ids = window.brivoEditor.state().document.playlist'
                   '  .filter((item) => item.type === "image").map((item) => item.id);'
                   'window.brivoEditor.apply("updateFieldsOfMany", ids, {timeout: 8, on_start_send: 42});'
                   'window.brivoEditor.apply("updateFieldsOfMany", [ids[3]], {timeout: 12});'
                   'window.brivoEditor.apply("selectMany", ids.slice(0, 6)); return true;')
        shots.park()
        shots.save('3-group-inspector', crop=(1290, 50, 310, 260))
        print('saved in', out)
    finally:
        if shots:
            shots.desktop.end()
        x11.close()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
