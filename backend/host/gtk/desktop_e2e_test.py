#!/usr/bin/env python3
"""The desktop app under Xvfb, driven through WebKitWebDriver: it starts, commands and host
operations travel over the real channel, media URLs load pictures inside a grant only,
the close subscription holds the window open, and the window's end ends the process.

usage: desktop_e2e_test.py AUTOMATION-APP PLAIN-APP   (run under dbus-run-session)
"""
import ctypes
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
from desktop_driver import DesktopSession, children_of, process_name, running, wait_until  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

AUTOMATION_APP, PLAIN_APP = sys.argv[1], sys.argv[2]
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


def png_of_pixels(width, height, pixels):
    """A PNG of what a window showed, from the 32-bit pixels X11.pixels reads (BGRX)."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + b''.join(pixels[at + 2:at + 3] + pixels[at + 1:at + 2] + pixels[at:at + 1]
                                      for at in range(row * width * 4, (row + 1) * width * 4, 4))
                    for row in range(height))
    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('data', ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [('client', XClientMessageEvent), ('pad', ctypes.c_long * 24)]


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int)]


class X11:
    """Just enough Xlib to do what a window manager does: find a window by its title, read
    which window it belongs to, and ask it to close (WM_DELETE_WINDOW), as the close button
    and Alt+F4 do; and to read what a window shows."""

    def __init__(self, display):
        self.lib = ctypes.CDLL('libX11.so.6')
        lib = self.lib
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XGetTransientForHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)]
        lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        lib.XGetAtomName.restype = ctypes.c_void_p
        lib.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.display = lib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError('cannot open ' + display)
        # A window listed a moment ago may be gone when its title is read; Xlib's default
        # handler would end the whole test process for that BadWindow. Ignore such errors.
        self.ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda _d, _e: 0)
        lib.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        lib.XSetErrorHandler(ctypes.cast(self.ignore_errors, ctypes.c_void_p))

    def close(self):
        self.lib.XCloseDisplay(self.display)

    def window_titled(self, title):
        return self.titled_windows().get(title)

    def top_windows(self):
        lib, root = self.lib, self.lib.XDefaultRootWindow(self.display)
        parent, children, count = ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        lib.XQueryTree(self.display, root, ctypes.byref(ctypes.c_ulong()), ctypes.byref(parent),
                       ctypes.byref(children), ctypes.byref(count))
        try:
            return [children[i] for i in range(count.value)]
        finally:
            if children:
                lib.XFree(children)

    def titled_windows(self):
        titled = {}
        for window in self.top_windows():
            name = ctypes.c_char_p()
            if self.lib.XFetchName(self.display, window, ctypes.byref(name)) and name.value is not None:
                titled[name.value.decode()] = window
                self.lib.XFree(name)
        return titled

    def transient_for(self, window):
        """The window that `window` is a dialog of (WM_TRANSIENT_FOR), or None."""
        owner = ctypes.c_ulong()
        if not self.lib.XGetTransientForHint(self.display, window, ctypes.byref(owner)):
            return None
        return owner.value or None

    def window_states(self, window):
        """The names in _NET_WM_STATE, such as _NET_WM_STATE_MODAL."""
        kind, unit, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        state = self.lib.XInternAtom(self.display, b'_NET_WM_STATE', 0)
        if self.lib.XGetWindowProperty(self.display, window, state, 0, 64, 0, 4,  # XA_ATOM
                                       ctypes.byref(kind), ctypes.byref(unit), ctypes.byref(count),
                                       ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
            return set()
        try:
            atoms = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))
            names = set()
            for i in range(count.value):
                name = self.lib.XGetAtomName(self.display, atoms[i])
                names.add(ctypes.string_at(name).decode())
                self.lib.XFree(name)
            return names
        finally:
            self.lib.XFree(data)

    def pixels(self, window, x, y, width, height):
        """What the window shows in a rectangle, as rows of 32-bit pixels."""
        image = self.lib.XGetImage(self.display, window, x, y, width, height, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise AssertionError(f'cannot read the window at {x},{y} {width}x{height}')
        try:
            stride = image.contents.bytes_per_line
            data = ctypes.string_at(image.contents.data, stride * height)
            return b''.join(data[row * stride:row * stride + 4 * width] for row in range(height))
        finally:
            self.lib.XDestroyImage(image)

    def request_close(self, window):
        event = XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = self.lib.XInternAtom(self.display, b'WM_PROTOCOLS', 0)
        event.client.format = 32
        event.client.data[0] = self.lib.XInternAtom(self.display, b'WM_DELETE_WINDOW', 0)
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.lib.XFlush(self.display)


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
        self.assertEqual(self.driver.run('return window.brivoHost.version();'), '0.1.0')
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
        self.assertEqual(self.driver.run('return window.brivoHost.version();'), '0.1.0',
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

    def test_a_long_playlist_fits_whole_and_its_arrangement_survives_reopening(self):
        items = [{'type': 'video', 'id': f'v{i}', 'file': 'videos/a.webm', 'next': f'v{(i + 1) % 80}',
                  'serial_triggers': [], 'time_triggers': []} for i in range(80)]
        root = self.make_play_root('long', {'play_start': 'v0', 'media_path': '.', 'playlist': items},
                                   videos=['a.webm'], images=['logo.png'])
        # Only the nodes in view are drawn: the first view, at the usual lowest zoom, shows
        # the middle of the ring, where there are none.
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
                with open(os.path.join(keep, 'names.png'), 'wb') as f:
                    f.write(png_of_pixels(width, height, self.x11.pixels(window, 0, 0, width, height)))
        finally:
            shutil.rmtree(os.environ['XDG_CONFIG_HOME'], ignore_errors=True)
            os.makedirs(os.environ['XDG_CONFIG_HOME'])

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

    def test_a_close_request_without_subscription_ends_the_app(self):
        window = self.set_title_and_find_window('brivo e2e free')
        self.x11.request_close(window)
        wait_until(lambda: not running(self.app), 10, 'the app ends on a close request')


class StartFailure(unittest.TestCase):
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
