#!/usr/bin/env python3
"""The desktop app under Xvfb, driven through WebKitWebDriver: it starts, commands and host
operations travel over the real channel, media URLs load pictures inside a grant only,
the close subscription holds the window open, and the window's end ends the process.

usage: desktop_e2e_test.py AUTOMATION-APP PLAIN-APP   (run under dbus-run-session)

With BRIVO_SCREENSHOT=FILE it also saves the editor's window as FILE: that is how the
AppStream screenshot (packaging/linux/screenshots/editor.png) is refreshed.
"""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools'))
from desktop_driver import DesktopSession, children_of, drag_with_x_pointer, process_name, running, wait_until  # noqa: E402
from x11 import X11, write_png  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

AUTOMATION_APP, PLAIN_APP = sys.argv[1], sys.argv[2]
VERSION = os.environ['BRIVO_VERSION']  # project(VERSION), given by the build
WORK = tempfile.mkdtemp(prefix='brivo-desktop-e2e-')
REAL_VIDEO = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'ui', 'e2e', 'testdata',
                          'frame-64x48.webm')


def png(width, height):
    """A small opaque PNG, so a loaded <img> reports these sizes."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + b'\x30\x90\xc0' * width for _ in range(height))
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')


class DesktopApp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb, cls.display = start_xvfb()
        for name in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME'):
            os.environ[name] = os.path.join(WORK, name.lower())
            os.makedirs(os.environ[name])
        os.environ['DISPLAY'] = cls.display
        os.environ.pop('WAYLAND_DISPLAY', None)
        cls.x11 = X11(cls.display)

        cls.play_root = os.path.join(WORK, 'plays', 'lobby')
        for sub in ('videos', 'images', 'images/deeper/still'):
            os.makedirs(os.path.join(cls.play_root, sub), exist_ok=True)
        with open(os.path.join(cls.play_root, 'videos', 'intro.mp4'), 'wb') as f:
            f.write(b'\0' * 64)
        for relative, size in (('images/wide.png', (3, 2)), ('images/deeper/still/deep.png', (5, 4))):
            with open(os.path.join(cls.play_root, relative), 'wb') as f:
                f.write(png(*size))
        cls.outside = os.path.join(WORK, 'plays', 'lobby2', 'images', 'other.png')
        os.makedirs(os.path.dirname(cls.outside))
        with open(cls.outside, 'wb') as f:
            f.write(png(2, 2))

    @classmethod
    def tearDownClass(cls):
        cls.x11.close()
        cls.xvfb.terminate()
        cls.xvfb.wait(timeout=10)

    def setUp(self):
        self.desktop = DesktopSession(AUTOMATION_APP)
        self.driver, self.app = self.desktop.driver, self.desktop.app

    def tearDown(self):
        self.desktop.end()
        # The window writes its place as it closes: each test starts at the default one.
        for place in glob.glob(os.path.join(os.environ['XDG_CONFIG_HOME'], '*', 'window.json')):
            os.remove(place)

    def set_title_and_find_window(self, title):
        """The page sets the title; the window then carries it. The page may set its own title
        once while it starts, so the title is set again until the window shows ours."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            self.driver.run('await window.brivoHost.setTitle(args[0]);', title)
            for _ in range(10):
                window = self.x11.window_titled(title)
                if window:
                    return window
                time.sleep(0.05)
        raise AssertionError(f'no window is titled {title!r}')

    def invoke(self, command, args):
        return self.desktop.invoke(command, args)

    def load_image(self, path):
        return self.driver.run(
            'const img = new Image();'
            'await new Promise((resolve) => { img.onload = img.onerror = resolve; img.src = args[0]; });'
            'return [img.naturalWidth, img.naturalHeight];', path)

    def media_url(self, path):
        return self.driver.run('return window.brivoHost.mediaUrl(args[0]);', path)

    @staticmethod
    def make_play_root(name, playlist, videos=(), images=()):
        """A play-root whose videos are copies of one real WebM and whose images are small PNGs."""
        root = os.path.join(WORK, 'plays', name)
        for sub in ('videos', 'images'):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        for video in videos:
            shutil.copyfile(REAL_VIDEO, os.path.join(root, 'videos', video))
        for image in images:
            with open(os.path.join(root, 'images', image), 'wb') as f:
                f.write(png(4, 3))
        with open(os.path.join(root, 'playlist.brv'), 'w') as f:
            json.dump(playlist, f)
        return root

    def open_last_play_root(self, root, ready):
        """Opens `root` from the start screen and waits until the script `ready` holds."""
        self.assertEqual(self.desktop.open_last_play_root(root, ready), '', 'the play-root opens')

    def choose_menu_item(self, menu, item):
        self.driver.run(
            'const find = (selector, text) => [...document.querySelectorAll(selector)].find((e) => e.textContent === text);'
            'find(".menu-bar__label", args[0]).click();'
            'while (!find(".menu-bar__dropdown button", args[1])) await new Promise((r) => setTimeout(r, 20));'
            'find(".menu-bar__dropdown button", args[1]).click(); return true;', menu, item)

    def test_commands_and_host_operations_travel_over_the_channel(self):
        self.assertEqual(self.invoke('validate_play_root', {'path': self.play_root}),
                         {'ok': {'valid': True, 'error': None, 'video_count': 1, 'image_count': 1}})
        self.assertEqual(self.invoke('validate_play_root', {}), {
            'err': 'invalid args `path` for command `validate_play_root`: '
                   'command validate_play_root missing required key path'})
        self.assertEqual(self.invoke('Validate_play_root', {}), {'err': 'Command Validate_play_root not found'})
        self.assertEqual(self.driver.run('return window.brivoHost.version();'), VERSION)
        # Many calls in flight at once each get their own answer.
        answers = self.driver.run(
            'return Promise.all(Array.from({length: 20}, (_, i) =>'
            ' window.brivoHost.invoke("generate_video_thumbnail_macos", {filePath: "v" + i})));')
        self.assertEqual(answers, [None] * 20)

    def test_the_start_screen_shows_and_names_the_window(self):
        window = self.driver.run(
            'while (!document.querySelector(".play-root-picker__card")) await new Promise((r) => setTimeout(r, 20));'
            'return [...document.querySelectorAll(".play-root-picker__card button")].map((b) => b.textContent);')
        self.assertEqual(window, ['Choose play-root folder…', 'Exit'])
        wait_until(lambda: self.x11.window_titled('Brivo Rezevi'), 10, 'the window carries the page title')
        self.assertEqual(self.invoke('get_recent_play_roots', {}), {'ok': []})

    def test_media_urls_load_pictures_inside_a_grant_only(self):
        wide = os.path.join(self.play_root, 'images', 'wide.png')
        deep = os.path.join(self.play_root, 'images', 'deeper', 'still', 'deep.png')
        self.assertEqual(self.load_image(self.media_url(wide)), [0, 0], 'nothing is granted at start')
        self.assertEqual(self.invoke('register_play_root_asset_scope', {'path': self.play_root}), {'ok': None})
        self.assertEqual(self.load_image(self.media_url(wide)), [3, 2])
        self.assertEqual(self.load_image(self.media_url(deep)), [5, 4])
        self.assertEqual(self.load_image(self.media_url(self.outside)), [0, 0], 'a sibling folder is not granted')
        climbing = os.path.join(self.play_root, '..', 'lobby2', 'images', 'other.png')
        self.assertEqual(self.load_image(self.media_url(climbing)), [0, 0])
        # fetch() from the page's origin reads media too, with the service's own status codes.
        statuses = self.driver.run(
            'return Promise.all(args.map(async (url) => (await fetch(url, {headers: {Range: "bytes=0-7"}})).status));',
            self.media_url(wide), self.media_url(self.outside), self.media_url(wide + '.missing'))
        self.assertEqual(statuses, [206, 403, 404])

    def test_a_picker_shows_as_a_modal_dialog_of_the_window_and_answers_null_when_closed(self):
        main = self.set_title_and_find_window('brivo e2e chooser owner')
        self.driver.run('window.relink = window.brivoHost.invoke("pick_relink_file",'
                        ' {playRoot: args[0], subfolder: "videos"}); return true;', self.play_root)
        wait_until(lambda: self.x11.window_titled('Locate file'), 10, 'the chooser titled "Locate file" shows')
        chooser = self.x11.window_titled('Locate file')
        self.assertEqual(self.x11.transient_for(chooser), main, 'the chooser belongs to the main window')
        # GTK sets the window's state properties just after it maps the window.
        wait_until(lambda: '_NET_WM_STATE_MODAL' in self.x11.window_states(chooser), 10, 'the chooser is modal')
        self.assertEqual(self.driver.run('return window.brivoHost.version();'), VERSION,
                         'the page is answered while the chooser is open')
        self.x11.request_close(self.x11.window_titled('Locate file'))
        self.assertIsNone(self.driver.run('return await window.relink;'))

    def test_opening_a_play_root_shows_its_items_on_the_canvas(self):
        items = [
            {'type': 'video', 'id': 'intro.mp4', 'file': 'videos/intro.mp4', 'next': 'logo.png',
             'serial_triggers': [{'receive': 7, 'jump_to': 'intro.mp4'}], 'time_triggers': []},
            {'type': 'image', 'id': 'logo.png', 'file': 'images/logo.png', 'next': 'intro.mp4',
             'serial_triggers': [], 'time_triggers': []},
        ]
        # A real video: the back end decodes its picture for the node.
        root = self.make_play_root('canvas', {'play_start': 'intro.mp4', 'media_path': '.', 'playlist': items},
                                   videos=['intro.mp4'], images=['logo.png'])
        try:
            self.open_last_play_root(root, 'document.querySelector(".react-flow__viewport")')
            shown = self.driver.run(
                'const ready = () => document.querySelectorAll(".react-flow__node").length === 2'
                '  && document.querySelectorAll(".canvas-edge").length === 3'
                '  && !document.querySelector(".canvas-panel__loading")'
                '  && document.querySelectorAll(".canvas-node__thumb").length === 2'
                '  && [...document.querySelectorAll(".canvas-node__thumb")].every((p) => p.complete);'
                'while (!ready()) await new Promise((r) => setTimeout(r, 50));'
                'const pictures = [...document.querySelectorAll(".canvas-node__thumb")];'
                'return {labels: [...document.querySelectorAll(".canvas-node__label")].map((l) => l.textContent),'
                '  start: document.querySelector(".canvas-node--play-start .canvas-node__label").textContent,'
                '  pictures: pictures.map((p) => [p.getAttribute("src").split(":")[0], p.naturalWidth, p.naturalHeight]),'
                '  edgeLabels: [...document.querySelectorAll(".canvas-edge-label")].map((l) => l.textContent).sort(),'
                '  gradients: [...document.querySelectorAll(".canvas-edge linearGradient")].map((g) => g.id).sort()};')
            self.assertEqual(shown, {
                'labels': ['intro.mp4', 'logo.png'],
                'start': 'intro.mp4',
                'pictures': [['data', 64, 48], ['brivo-media', 4, 3]],
                'edgeLabels': ['5s', '7'],
                'gradients': ['edge-gradient-next-intro.mp4', 'edge-gradient-next-logo.png',
                              'edge-gradient-serial-intro.mp4-0'],
            })
            # The real pointer over the video's library row shows its decoded picture.
            row = self.driver.call('POST', f'/session/{self.driver.session}/element',
                                   {'using': 'css selector', 'value': '.library-panel__item'})
            self.driver.call('POST', f'/session/{self.driver.session}/actions', {'actions': [{
                'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                'actions': [{'type': 'pointerMove', 'duration': 0, 'origin': row, 'x': 0, 'y': 0}]}]})
            preview = self.driver.run(
                'const picture = () => document.querySelector(".library-panel__preview img");'
                'for (let i = 0; i < 200 && !(picture() && picture().complete); i++)'
                '  await new Promise((r) => setTimeout(r, 50));'
                'const p = picture();'
                'return p ? [p.getAttribute("src").split(":")[0], p.naturalWidth, p.naturalHeight]'
                '  : document.querySelector(".library-panel__preview")?.textContent ?? "no preview";')
            self.assertEqual(preview, ['data', 64, 48])
        finally:
            # Later tests expect no remembered play-roots.
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def test_a_500_item_show_opens_with_nodes_in_view_in_an_800_by_600_window(self):
        # Ten loops of fifty, ids apart from the files' names, as a show at full size is made.
        item = lambda loop, at: f'R{loop:02d}-{at % 50:02d}'
        items = [{'type': 'video', 'id': item(loop, at), 'file': f'videos/{at:02d} clip.webm',
                  'next': item(loop, at + 1), 'serial_triggers': [], 'time_triggers': []}
                 for loop in range(10) for at in range(50)]
        root = self.make_play_root('show500', {'play_start': 'R00-00', 'media_path': '.', 'playlist': items},
                                   videos=[f'{at:02d} clip.webm' for at in range(50)], images=['logo.png'])
        try:
            self.driver.session_call('POST', '/window/rect', {'width': 800, 'height': 600})
            self.open_last_play_root(root, 'document.querySelector(".react-flow__viewport")'
                                           ' && !document.querySelector(".canvas-panel__loading")')
            # Wait for the start node and the overview (drawn after the plane's first frame),
            # then count what stands wholly inside the canvas.
            shown = self.driver.run(
                'const area = () => document.querySelector(".canvas-panel__dropzone").getBoundingClientRect();'
                'const inside = () => [...document.querySelectorAll(".react-flow__node")].filter((node) => {'
                '  const box = node.getBoundingClientRect(), a = area();'
                '  return box.left >= a.left && box.top >= a.top && box.right <= a.right && box.bottom <= a.bottom;'
                '});'
                'const overview = () => !!document.querySelector(".canvas-panel__overview");'
                'for (let i = 0; i < 200 && !(overview() && inside().some((n) => n.textContent.includes("R00-00"))); i++)'
                '  await new Promise((r) => setTimeout(r, 50));'
                'return {inView: inside().length, start: inside().some((n) => n.textContent.includes("R00-00")),'
                '  overview: overview(),'
                '  width: window.innerWidth};')
            self.assertTrue(shown['start'], f'the start item is in view: {shown}')
            self.assertGreaterEqual(shown['inView'], 2, f'nodes are in view: {shown}')
            self.assertTrue(shown['overview'], 'the overview shows where the view stands in the whole')
            self.assertLessEqual(shown['width'], 800)
        finally:
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def test_a_long_playlist_fits_whole_and_its_arrangement_survives_reopening(self):
        items = [{'type': 'video', 'id': f'v{i}', 'file': 'videos/a.webm', 'next': f'v{(i + 1) % 80}',
                  'serial_triggers': [], 'time_triggers': []} for i in range(80)]
        root = self.make_play_root('long', {'play_start': 'v0', 'media_path': '.', 'playlist': items},
                                   videos=['a.webm'], images=['logo.png'])
        drawn = 'document.querySelector(".react-flow__viewport") && !document.querySelector(".canvas-panel__loading")'
        try:
            self.open_last_play_root(root, drawn)
            self.choose_menu_item('View', 'Zoom to fit')
            # The fit animates: wait until the plane stands still.
            still = ('for (let last = null, now; ; last = now) {'
                     '  now = document.querySelector(".react-flow__viewport").style.transform;'
                     '  if (now === last) break;'
                     '  await new Promise((r) => setTimeout(r, 300));'
                     '}')
            in_view = self.driver.run(
                still +
                'const area = document.querySelector(".canvas-panel__dropzone").getBoundingClientRect();'
                'return [...document.querySelectorAll(".react-flow__node")].filter((node) => {'
                '  const box = node.getBoundingClientRect();'
                '  return box.left >= area.left && box.top >= area.top && box.right <= area.right'
                '    && box.bottom <= area.bottom;'
                '}).length;')
            self.assertEqual(in_view, 80, 'every node in view after Zoom to fit')

            # Drag one node with the real pointer, save, and open the play-root again. The first
            # move past the threshold only starts the drag: it takes a few.
            where = ('[...document.querySelectorAll(".react-flow__node")]'
                     '  .find((n) => n.querySelector(".canvas-node__label").textContent === "v0").style.transform')
            place = f'return {where};'
            before = self.driver.run(place)
            node = self.driver.call('POST', f'/session/{self.driver.session}/element',
                                    {'using': 'xpath', 'value': '//*[contains(@class, "react-flow__node ")]'
                                     '[.//*[contains(@class, "canvas-node__label") and .="v0"]]'})
            self.driver.call('POST', f'/session/{self.driver.session}/actions', {'actions': [{
                'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                'actions': [{'type': 'pointerMove', 'duration': 0, 'origin': node, 'x': 0, 'y': 0},
                            {'type': 'pointerDown', 'button': 0}]
                + [{'type': 'pointerMove', 'duration': 50, 'origin': 'pointer', 'x': 8, 'y': 6}] * 8
                + [{'type': 'pointerUp', 'button': 0}]}]})
            moved = self.driver.run(
                f'const at = () => {where};'
                'for (let i = 0; i < 40 && at() === args[0]; i++) await new Promise((r) => setTimeout(r, 50));'
                'return at();', before)
            self.assertNotEqual(moved, before, 'the drag moved the node')
            self.choose_menu_item('File', 'Save')
            remembered = os.path.join(os.environ['XDG_CONFIG_HOME'], '**', 'view-*.json')
            wait_until(lambda: glob.glob(remembered, recursive=True), 10, 'the positions are written')
            self.open_last_play_root(root, drawn)
            self.choose_menu_item('View', 'Zoom to fit')
            self.assertEqual(self.driver.run(still + place), moved,
                             'the dragged node stands where it was left')
        finally:
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def element_id(self, element):
        return next(iter(element.values()))

    def test_a_range_of_library_rows_dragged_onto_the_canvas_becomes_a_loop_that_saves(self):
        names = ['alpha.webm', 'bravo.webm', 'charlie.webm', 'delta.webm', 'echo.webm']
        root = self.make_play_root('range', {'play_start': '', 'media_path': '.', 'playlist': []},
                                   videos=names, images=['logo.png'])
        self.driver.session_call('POST', '/window/rect', {'width': 1200, 'height': 800})
        try:
            self.open_last_play_root(root, 'document.querySelectorAll(".library-panel__item").length === 6'
                                           ' && document.querySelector(".canvas-panel__dropzone")')
            row = lambda name: self.driver.element(  # noqa: E731
                'xpath', '//li[contains(@class, "library-panel__item")]'
                f'[.//*[contains(@class, "library-panel__item-name") and .="{name}"]]')
            node = lambda name: self.driver.element(  # noqa: E731
                'xpath', '//*[contains(@class, "react-flow__node ")]'
                f'[.//*[contains(@class, "canvas-node__label") and .="{name}"]]')
            # A click on the first row, Shift held for a click on the last: the real pointer and keys.
            self.driver.session_call('POST', f'/element/{self.element_id(row(names[0]))}/click', {})
            shift = '\ue008'
            self.driver.session_call('POST', '/actions', {'actions': [
                {'type': 'key', 'id': 'keyboard', 'actions': [{'type': 'keyDown', 'value': shift}] + [{'type': 'pause'}] * 3
                 + [{'type': 'keyUp', 'value': shift}]},
                {'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'}, 'actions': [
                    {'type': 'pause'},
                    {'type': 'pointerMove', 'duration': 0, 'origin': row(names[-1]), 'x': 0, 'y': 0},
                    {'type': 'pointerDown', 'button': 0}, {'type': 'pointerUp', 'button': 0}, {'type': 'pause'}]}]})
            selected = self.driver.run(
                'const rows = () => [...document.querySelectorAll(".library-panel__item[aria-selected=true]")]'
                '  .map((r) => r.querySelector(".library-panel__item-name").textContent);'
                'for (let i = 0; i < 100 && rows().length !== 5; i++) await new Promise((r) => setTimeout(r, 50));'
                'return rows();')
            self.assertEqual(selected, names, 'the range from the first row to the last')

            # The whole selection dragged by a row in its middle, dropped near the plane's top left.
            target = self.driver.run('const box = document.querySelector(".canvas-panel__dropzone").getBoundingClientRect();'
                                     'return [Math.round(box.left + 60), Math.round(box.top + 60)];')
            drag_with_x_pointer(self.driver, self.x11, row(names[2]), target)
            placed = self.driver.run(
                'const labels = () => [...document.querySelectorAll(".react-flow__node .canvas-node__label")]'
                '  .map((label) => label.textContent).sort();'
                'for (let i = 0; i < 200 && labels().length !== 5; i++) await new Promise((r) => setTimeout(r, 50));'
                'return labels();')
            self.assertEqual(placed, names, 'one item per file')

            self.choose_menu_item('Edit', 'Link in order as a loop')
            edges = self.driver.run(
                'for (let i = 0; i < 200 && document.querySelectorAll(".canvas-edge").length !== 5; i++)'
                '  await new Promise((r) => setTimeout(r, 50));'
                'return document.querySelectorAll(".canvas-edge").length;')
            self.assertEqual(edges, 5, 'one edge per link')

            # One item starts the show: a click on its node, then the inspector's radio.
            self.driver.session_call('POST', f'/element/{self.element_id(node(names[2]))}/click', {})
            radio = self.driver.run(
                'const radio = () => document.querySelector(".inspector-field__check input[type=radio]");'
                'for (let i = 0; i < 200 && !radio(); i++) await new Promise((r) => setTimeout(r, 50));'
                'return !!radio();')
            self.assertTrue(radio, 'the inspector shows the one item clicked')
            self.driver.session_call('POST', '/element/{}/click'.format(self.element_id(self.driver.element(
                'css selector', '.inspector-field__check input[type=radio]'))), {})
            self.choose_menu_item('File', 'Save')

            def saved():
                with open(os.path.join(root, 'playlist.brv')) as f:
                    return json.load(f)
            wait_until(lambda: len(saved()['playlist']) == 5, 20, 'the playlist is saved')
            playlist = saved()
            self.assertEqual(playlist['play_start'], names[2])
            self.assertEqual(sorted((item['id'], item['type'], item['file']) for item in playlist['playlist']),
                             [(name, 'video', 'videos/' + name) for name in names])
            self.assertEqual({item['id']: item['next'] for item in playlist['playlist']},
                             {name: names[(i + 1) % 5] for i, name in enumerate(names)},
                             'one loop in the library\'s order')

            # Escape on the canvas clears the selection, and the node clicked last, which
            # keeps the focus, shows no ring that could pass for the selection's.
            self.driver.session_call('POST', f'/element/{self.element_id(node(names[0]))}/click', {})
            self.driver.session_call('POST', '/actions', {'actions': [{'type': 'key', 'id': 'keyboard', 'actions': [
                {'type': 'keyDown', 'value': '\ue00c'}, {'type': 'keyUp', 'value': '\ue00c'}]}]})
            cleared = self.driver.run(
                'for (let i = 0; i < 100 && document.querySelector(".canvas-node--selected"); i++)'
                '  await new Promise((r) => setTimeout(r, 50));'
                'const focused = document.activeElement;'
                'return [!!document.querySelector(".canvas-node--selected"), focused.textContent,'
                '  getComputedStyle(focused).outlineStyle];')
            self.assertEqual(cleared, [False, names[0], 'none'])
        finally:
            # The app may still be writing the arrangement it remembers: it ends first.
            self.desktop.end()
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def test_a_save_over_a_change_made_elsewhere_asks_first_and_a_playlist_that_is_no_file_is_named(self):
        item = {'type': 'video', 'id': 'a', 'file': 'videos/a.webm', 'serial_triggers': [], 'time_triggers': []}
        root = self.make_play_root('changed', {'play_start': 'a', 'media_path': '.', 'playlist': [item]},
                                   videos=['a.webm'], images=['logo.png'])
        self.open_last_play_root(root, 'document.querySelector(".editor-shell")')
        elsewhere = '{"play_start": "a", "playlist": [] /* written by another program */}'
        with open(os.path.join(root, 'playlist.brv'), 'w') as f:
            f.write(elsewhere)
        self.choose_menu_item('File', 'Save')
        title = 'playlist.brv changed on disk'
        wait_until(lambda: self.x11.window_titled(title), 10, 'the question shows')
        self.x11.request_close(self.x11.window_titled(title))
        wait_until(lambda: not self.x11.window_titled(title), 10, 'the question goes, answering Cancel')
        with open(os.path.join(root, 'playlist.brv')) as f:
            self.assertEqual(f.read(), elsewhere, 'nothing is written')

        os.remove(os.path.join(root, 'playlist.brv'))
        os.mkdir(os.path.join(root, 'playlist.brv'))
        self.open_last_play_root(root, 'document.querySelector(".play-root-picker__error")')
        self.assertIn('playlist.brv in this play-root is a folder, not a file.',
                      self.driver.run('return document.querySelector(".play-root-picker__error").textContent;'))

    def test_the_library_follows_a_file_copied_into_videos_and_a_changed_playlist_raises_the_bar(self):
        item = {'type': 'video', 'id': 'a', 'file': 'videos/a.webm', 'serial_triggers': [], 'time_triggers': []}
        root = self.make_play_root('following', {'play_start': 'a', 'media_path': '.', 'playlist': [item]},
                                   videos=['a.webm'], images=['logo.png'])
        try:
            # The page's first wait for a change is the sign that the watch runs.
            count_waits = ('window.waitsForChange = 0; const host = window.brivoHost; const invoke = host.invoke.bind(host);'
                           'host.invoke = (command, ...rest) => {'
                           '  if (command === "wait_play_root_change") window.waitsForChange++;'
                           '  return invoke(command, ...rest); };')
            self.assertEqual(self.desktop.open_last_play_root(
                root, 'document.querySelector(".library-panel__header") && window.waitsForChange > 0', count_waits), '')
            row = ('[...document.querySelectorAll(".library-panel__item-name")]'
                   '.some((name) => name.textContent === "late.webm")')
            copied = time.monotonic()
            shutil.copyfile(REAL_VIDEO, os.path.join(root, 'videos', 'late.webm'))
            shown = self.driver.run(
                f'for (let i = 0; i < 600 && !({row}); i++) await new Promise((r) => setTimeout(r, 10)); return {row};')
            elapsed_ms = round((time.monotonic() - copied) * 1000)
            self.assertTrue(shown, 'the copied file shows in the library')
            # For the record only: how long the desktop window took to show it.
            print(f'copied file shown in the desktop window\'s library after {elapsed_ms} ms', file=sys.stderr)

            with open(os.path.join(root, 'playlist.brv'), 'w') as f:
                f.write('{"play_start": "a", "playlist": [] /* written by another program */}')
            bar = 'document.querySelector(".editor-shell__disk-changed")'
            text = self.driver.run(
                f'for (let i = 0; i < 600 && !{bar}; i++) await new Promise((r) => setTimeout(r, 10));'
                f'return {bar} && {bar}.querySelector("span").textContent;')
            self.assertEqual(text, 'playlist.brv was changed by another program.')
        finally:
            # Later tests expect no remembered play-roots.
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def test_accents_above_capitals_stay_whole_in_one_line_texts(self):
        names = ['Übersicht.png', 'Äußeres Ötztal.png', 'ÉÂÅ.png']
        items = [{'type': 'image', 'id': name, 'file': 'images/' + name, 'timeout': 5,
                  'serial_triggers': [], 'time_triggers': []} for name in names]
        root = self.make_play_root('umlauts', {'play_start': names[0], 'media_path': '.', 'playlist': items},
                                   videos=['Öffnung.webm'], images=names)
        try:
            self.open_last_play_root(root, 'document.querySelectorAll(".canvas-node__label").length === 3'
                                           ' && document.querySelectorAll(".library-panel__item-name").length === 4')
            # What the window shows just above each text's box must not change when the box
            # stops clipping: if it does, the clip was cutting off accents.
            window = self.set_title_and_find_window('accents')
            # The opening fit animates the canvas: wait until the boxes stand still.
            settle = ('const where = () => JSON.stringify([...document.querySelectorAll(".canvas-node__label")]'
                      '  .map((box) => box.getBoundingClientRect()));'
                      'for (let last = null; last !== where(); ) {'
                      '  last = where();'
                      '  await new Promise((r) => setTimeout(r, 300));'
                      '}')
            strips = self.driver.run(
                settle +
                'return [...document.querySelectorAll(".canvas-node__label, .library-panel__item-name")].map((box) => {'
                '  const rect = box.getBoundingClientRect();'
                '  return [box.textContent, Math.ceil(rect.left) + 1, Math.floor(rect.top) - 8,'
                '          Math.floor(rect.width) - 2, 8];'
                '});')
            clipped = [self.x11.pixels(window, *strip[1:]) for strip in strips]
            self.driver.run(
                'const free = document.createElement("style");'
                'free.textContent = ".canvas-node__label, .library-panel__item-name { overflow: visible !important }";'
                'document.head.append(free);' + settle + 'return true;')
            unclipped = [self.x11.pixels(window, *strip[1:]) for strip in strips]
            cut = [strip[0] for strip, before, after in zip(strips, clipped, unclipped) if before != after]
            self.assertEqual(cut, [], 'accents cut off above these texts')
        finally:
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def test_names_show_as_written_with_their_reordering_characters_visible(self):
        bidi = '\u202ecod.exe.mp4'
        items = [{'type': 'video', 'id': '\u202eevil', 'file': 'videos/' + bidi, 'serial_triggers': [], 'time_triggers': []},
                 {'type': 'image', 'id': 'logo.png', 'file': 'images/logo.png', 'timeout': 5,
                  'serial_triggers': [], 'time_triggers': []}]
        root = self.make_play_root('names', {'play_start': '\u202eevil', 'media_path': '.', 'playlist': items},
                                   videos=[bidi], images=['logo.png'])
        # A name of bytes that are not UTF-8, as another system may leave on a shared disk.
        with open(os.path.join(root.encode(), b'videos', b'bad\xff.mp4'), 'wb') as f:
            f.write(b'x')
        try:
            self.open_last_play_root(root, 'document.querySelectorAll(".canvas-node__label").length === 2'
                                           ' && document.querySelectorAll(".library-panel__item-name").length === 3')
            shown = self.driver.run(
                'const rows = [...document.querySelectorAll(".library-panel__item")];'
                'const bdi = rows[1].querySelector("bdi");'
                'const text = [...bdi.childNodes].find((node) => node.nodeType === Node.TEXT_NODE);'
                'const at = (offset) => { const range = document.createRange();'
                '  range.setStart(text, offset); range.setEnd(text, offset + 1);'
                '  return range.getBoundingClientRect().left; };'
                'const marker = bdi.querySelector(".shown-name__hidden").getBoundingClientRect().left;'
                'return {names: rows.map((row) => row.querySelector(".library-panel__item-name").textContent),'
                '  inOrder: marker < at(0) && at(0) < at(text.data.length - 1),'
                '  labels: [...document.querySelectorAll(".canvas-node__label")].map((l) => l.textContent),'
                '  unusable: [rows[0].className.includes("library-panel__item--unusable"), rows[0].title,'
                '             rows[0].getAttribute("draggable")]};')
            self.assertEqual(shown, {
                'names': ['bad\ufffd.mp4', '\u27e8U+202E\u27e9cod.exe.mp4', 'logo.png'],
                'inOrder': True,
                'labels': ['\u27e8U+202E\u27e9evil', 'logo.png'],
                'unusable': [True, 'rename this file: its name is not valid UTF-8', 'false'],
            })
            # What the window shows, for a person to look at: kept when a folder is named.
            keep = os.environ.get('BRIVO_DESKTOP_SCREENSHOTS')
            if keep:
                window = self.set_title_and_find_window('names')
                width, height = self.driver.run('return [window.innerWidth, window.innerHeight];')
                write_png(os.path.join(keep, 'names.png'), width, height, self.x11.pixels(window, 0, 0, width, height))
        finally:
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def start_with_arguments(self, *args):
        """Starts the app again, given `args` on its command line."""
        self.desktop.end()
        self.desktop = DesktopSession(AUTOMATION_APP, args=args)
        self.driver, self.app = self.desktop.driver, self.desktop.app

    def test_a_play_root_given_on_the_command_line_opens_in_the_editor(self):
        names = ['welcome.webm', 'gallery.png', 'history.webm', 'map.png', 'credits.webm']
        items = [{'type': 'video' if name.endswith('.webm') else 'image', 'id': name,
                  'file': ('videos/' if name.endswith('.webm') else 'images/') + name,
                  'next': names[(i + 1) % len(names)], 'serial_triggers': [], 'time_triggers': []}
                 for i, name in enumerate(names)]
        items[0]['serial_triggers'] = [{'receive': 49, 'jump_to': 'map.png'}]
        for item in items:
            if item['type'] == 'image':
                item['timeout'] = 8
        root = self.make_play_root('exhibition', {'play_start': names[0], 'media_path': '.', 'playlist': items},
                                   videos=[n for n in names if n.endswith('.webm')],
                                   images=[n for n in names if n.endswith('.png')])
        try:
            # Relative, as typed in a shell: the app makes it absolute against where it started.
            os.chdir(os.path.dirname(root))
            self.start_with_arguments(os.path.basename(root))
            shown = self.driver.run(
                'const ready = () => document.querySelectorAll(".react-flow__node").length === 5'
                '  && !document.querySelector(".canvas-panel__loading")'
                '  && document.querySelectorAll(".canvas-node__thumb").length === 5'
                '  && [...document.querySelectorAll(".canvas-node__thumb")].every((p) => p.complete);'
                'for (let i = 0; i < 300 && !ready(); i++) await new Promise((r) => setTimeout(r, 50));'
                'return ready() ? "" : document.body.innerText.slice(0, 500);')
            self.assertEqual(shown, '', 'the editor shows the folder given on the command line')
            self.assertEqual(self.invoke('get_last_play_root', {}), {'ok': root}, 'remembered as a chosen folder is')
            screenshot = os.environ.get('BRIVO_SCREENSHOT')
            if screenshot:
                self.save_screenshot(screenshot)
            # The page starts again (as after a crash): the folder is not opened a second time.
            self.driver.session_call('POST', '/refresh', {})
            start = self.driver.run(
                'while (!document.querySelector(".play-root-picker__card")) await new Promise((r) => setTimeout(r, 20));'
                'await new Promise((r) => setTimeout(r, 500));'
                'return !!document.querySelector(".play-root-picker__card") && !document.querySelector(".loading-screen");')
            self.assertTrue(start)
        finally:
            os.chdir(WORK)
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

    def save_screenshot(self, path):
        self.driver.session_call('POST', '/window/rect', {'width': 1280, 'height': 800})
        self.choose_menu_item('View', 'Zoom to fit')
        # One item selected, so the inspector shows its fields.
        node = self.driver.element('xpath', '//*[contains(@class, "react-flow__node ")]'
                                   '[.//*[contains(@class, "canvas-node__label") and .="welcome.webm"]]')
        self.driver.session_call('POST', f'/element/{next(iter(node.values()))}/click', {})
        self.driver.run('for (let last = null, now; ; last = now) {'
                        '  now = document.querySelector(".react-flow__viewport").style.transform;'
                        '  if (now === last) break;'
                        '  await new Promise((r) => setTimeout(r, 300));'
                        '} return true;')
        window = self.set_title_and_find_window('brivo e2e screenshot')
        width, height = self.x11.size(window)
        write_png(path, width, height, self.x11.pixels(window, 0, 0, width, height))

    def test_a_folder_that_is_not_a_play_root_shows_the_start_screens_error_card(self):
        empty = os.path.join(WORK, 'plays', 'not-a-play-root')
        os.makedirs(empty, exist_ok=True)
        self.start_with_arguments(empty)
        card = self.driver.run(
            'const card = () => document.querySelector(".play-root-picker__error");'
            'for (let i = 0; i < 200 && !card(); i++) await new Promise((r) => setTimeout(r, 50));'
            'return card() ? [card().getAttribute("role"), card().querySelector(".play-root-picker__error-title").textContent,'
            '  card().querySelector(".play-root-picker__error-text").textContent] : document.body.innerText.slice(0, 500);')
        self.assertEqual(card[:2], ['alert', "Can't open this folder"])
        self.assertEqual(card[2], self.invoke('validate_play_root', {'path': empty})['ok']['error'])
        self.assertEqual(self.invoke('get_last_play_root', {}), {'ok': None}, 'an invalid folder is not remembered')

    def test_the_page_cannot_navigate_away_from_the_ui(self):
        start = self.driver.run('return location.href;')
        self.assertEqual(start, 'brivo://app/index.html')
        for target in ('file:///etc/hostname', 'about:blank', self.media_url(self.outside)):
            self.driver.run('location.href = args[0]; return true;', target)
            # A navigation that went ahead would have replaced the page before this round trip.
            self.driver.run('await new Promise((r) => setTimeout(r, 300));'
                            'return await window.brivoHost.version();')
            self.assertEqual(self.driver.run('return location.href;'), start)

    def test_the_app_ends_while_a_chooser_is_open(self):
        main = self.set_title_and_find_window('brivo e2e folder owner')
        before = set(self.x11.top_windows())
        self.driver.run('window.brivoHost.invoke("pick_play_root_folder", {}); return true;')
        # The folder chooser has no title of its own: it shows as a new top-level window.
        wait_until(lambda: set(self.x11.top_windows()) - before, 10, 'the chooser shows')
        wait_until(lambda: any(self.x11.transient_for(w) == main for w in set(self.x11.top_windows()) - before), 10,
                   'the folder chooser is a dialog of the main window')
        try:
            self.driver.run('window.brivoHost.destroy(); return true;')
        except AssertionError:
            pass  # the window may go before WebDriver hears back from it
        wait_until(lambda: not running(self.app), 10, 'the app ends without waiting for the chooser')

    def test_a_message_box_waits_without_holding_the_page_and_answers_its_cancel_label_when_dismissed(self):
        self.driver.run('window.answer = window.brivoHost.messageBox({text: "Save changes?", title: "Unsaved changes",'
                        ' kind: "warning", buttons: {yes: "OK", no: "No", cancel: "Cancel"}}); return true;')
        wait_until(lambda: self.x11.window_titled('Unsaved changes'), 10, 'the message box shows')
        self.assertEqual(self.invoke('validate_play_root', {'path': ''})['ok']['valid'], False)
        self.x11.request_close(self.x11.window_titled('Unsaved changes'))
        self.assertEqual(self.driver.run('return await window.answer;'), 'Cancel')

    def test_close_requests_only_notify_while_subscribed_and_destroy_ends_the_app(self):
        self.driver.run('window.closeRequests = 0;'
                        'window.brivoHost.onCloseRequested(() => { window.closeRequests += 1; });')
        window = self.set_title_and_find_window('brivo e2e held')
        self.x11.request_close(window)
        self.driver.run('while (window.closeRequests < 1) await new Promise((r) => setTimeout(r, 20));')
        self.driver.run('await window.brivoHost.close();'
                        'while (window.closeRequests < 2) await new Promise((r) => setTimeout(r, 20));')
        self.assertTrue(running(self.app), 'the window stays open while the page is subscribed')
        try:
            self.driver.run('window.brivoHost.destroy(); return true;')
        except AssertionError:
            pass  # the window may go before WebDriver hears back from it
        wait_until(lambda: not running(self.app), 10, 'the app ends once its window is destroyed')

    def test_a_web_process_that_dies_is_reported_and_the_ui_starts_again(self):
        window = self.set_title_and_find_window('brivo e2e before the crash')
        self.driver.run('window.brivoHost.onCloseRequested(() => {}); return true;')
        web = [pid for pid, _ in children_of(self.app) if process_name(pid).startswith('WebKitWebProces')]
        self.assertEqual(len(web), 1, 'the app runs one web process')
        os.kill(web[0], 9)
        wait_until(lambda: self.x11.window_titled('Editor stopped'), 10, 'the message box shows')
        self.assertTrue(running(self.app), 'the app lives on')
        self.x11.request_close(self.x11.window_titled('Editor stopped'))
        # WebDriver's browsing context died with the page; the new page shows itself by
        # naming the window again, as the start screen does.
        wait_until(lambda: self.x11.window_titled('Brivo Rezevi') == window, 20, 'the start screen names the window')
        # The dead page's close subscription went with it: a close request ends the app again.
        self.x11.request_close(window)
        wait_until(lambda: not running(self.app), 10, 'the app ends on a close request')

    def close_and_read_window_place(self):
        """Closes the window as its close button would (nothing holds it on the start screen),
        waits for the app to end, and answers the settings folder and the place kept there."""
        self.x11.request_close(self.x11.window_with_role('main'))
        wait_until(lambda: not running(self.app), 10, 'the app ends on a close request')
        self.desktop.end()
        found = glob.glob(os.path.join(os.environ['XDG_CONFIG_HOME'], '*', 'window.json'))
        self.assertEqual(len(found), 1, 'the place is kept in the settings folder')
        with open(found[0]) as f:
            return os.path.dirname(found[0]), json.load(f)

    def start_again(self):
        self.desktop = DesktopSession(AUTOMATION_APP)
        self.driver, self.app = self.desktop.driver, self.desktop.app
        wait_until(lambda: self.x11.window_with_role('main'), 10, 'the window shows')
        return self.x11.window_with_role('main')

    def wait_for_geometry(self, window, origin, size):
        wait_until(lambda: (self.x11.origin(window), self.x11.size(window)) == (origin, size), 10,
                   f'the window stands at {origin} with the size {size}, not at {self.x11.origin(window)} with '
                   f'{self.x11.size(window)}')

    def test_the_window_opens_where_it_last_closed_while_a_screen_still_shows_that_place(self):
        folder, _ = self.close_and_read_window_place()
        os.remove(os.path.join(folder, 'window.json'))
        # Nothing remembered: four fifths of the 1280 x 1024 screen each way, centred.
        default = ((128, 102), (1024, 819))
        window = self.start_again()
        self.wait_for_geometry(window, *default)

        # Moved and resized as the author would, by the window system rather than the page.
        subprocess.run(['xdotool', 'windowmove', str(window), '40', '60'], check=True, timeout=10)
        subprocess.run(['xdotool', 'windowsize', str(window), '900', '640'], check=True, timeout=10)
        self.wait_for_geometry(window, (40, 60), (900, 640))
        _, place = self.close_and_read_window_place()
        self.assertEqual(place, {'x': 40, 'y': 60, 'width': 900, 'height': 640, 'maximized': False})
        window = self.start_again()
        self.wait_for_geometry(window, (40, 60), (900, 640))

        # A place no screen shows any more (a second monitor unplugged) is not restored.
        self.close_and_read_window_place()
        with open(os.path.join(folder, 'window.json'), 'w') as f:
            json.dump({'x': 1500, 'y': 60, 'width': 900, 'height': 640, 'maximized': False}, f)
        window = self.start_again()
        self.wait_for_geometry(window, *default)

    def test_a_close_request_without_subscription_ends_the_app(self):
        window = self.set_title_and_find_window('brivo e2e free')
        self.x11.request_close(window)
        wait_until(lambda: not running(self.app), 10, 'the app ends on a close request')


class CrashLoop(unittest.TestCase):
    """The plain app, without WebDriver: its own standard error and exit status are seen."""

    @classmethod
    def setUpClass(cls):
        cls.xvfb, cls.display = start_xvfb()
        cls.x11 = X11(cls.display)

    @classmethod
    def tearDownClass(cls):
        cls.x11.close()
        cls.xvfb.terminate()
        cls.xvfb.wait(timeout=10)

    def test_a_page_that_keeps_ending_soon_after_its_start_stops_the_app_with_the_fatal_text(self):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop('WAYLAND_DISPLAY', None)
        for name in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME'):
            env[name] = tempfile.mkdtemp(prefix=name.lower() + '-', dir=WORK)
        app = subprocess.Popen([PLAIN_APP], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
        try:
            wait_until(lambda: self.x11.window_with_role('main'), 30, 'the main window shows')
            window = self.x11.window_with_role('main')
            ended = []
            for page in range(1, 4):
                # The start screen names the window once it has loaded: a positive sign that
                # this page runs, since the last page's title was taken away before it ended.
                wait_until(lambda: self.x11.title_of(window) == 'Brivo Rezevi', 30, f'page {page} shows the start screen')

                # The web process may show under its own name a moment after the page has
                # named the window.
                def web_processes():
                    return [pid for pid, _ in children_of(app.pid)
                            if process_name(pid).startswith('WebKitWebProces') and pid not in ended]
                wait_until(web_processes, 20, f'page {page} runs in a web process of its own')
                web = web_processes()
                self.assertEqual(len(web), 1, 'the app runs one web process')
                self.x11.rename(window, f'brivo e2e crash {page}')
                os.kill(web[0], 9)
                ended.append(web[0])
                if page < 3:
                    wait_until(lambda: self.x11.window_titled('Editor stopped'), 20, f'box {page} shows')
                    self.assertIsNone(app.poll(), 'the app lives on')
                    self.x11.request_close(self.x11.window_titled('Editor stopped'))
            _, stderr = app.communicate(timeout=30)
        finally:
            if app.poll() is None:
                app.kill()
                app.wait()
        self.assertNotEqual(app.returncode, 0)
        self.assertIn('Brivo Rezevi: the application could not be run: the web content process ended 3 times in a row',
                      stderr.decode())


class StartFailure(unittest.TestCase):
    def test_arguments_other_than_one_play_root_are_refused_with_the_usage(self):
        for args, status, out in ((['--help'], 0, 'usage: brivo-rezevi [PLAY-ROOT]'),
                                  (['--version'], 0, f'Brivo Rezevi {VERSION}'),
                                  (['--bogus'], 2, 'unknown option --bogus'),
                                  (['/a', '/b'], 2, 'one play-root at a time'),
                                  ([''], 2, 'empty'),
                                  ([os.fsdecode(b'/plays/\xff')], 2, 'not UTF-8')):
            with self.subTest(args=args):
                result = subprocess.run([PLAIN_APP, *args], capture_output=True, text=True, timeout=30)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(out, result.stdout if status == 0 else result.stderr)

    def test_without_a_display_the_app_says_it_cannot_run(self):
        env = {key: value for key, value in os.environ.items() if key not in ('DISPLAY', 'WAYLAND_DISPLAY')}
        result = subprocess.run([PLAIN_APP], env=env, capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn('could not be run', result.stderr)
        self.assertIn('display', result.stderr)


if __name__ == '__main__':
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
