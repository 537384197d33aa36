#!/usr/bin/env python3
"""The Windows desktop host, brivo-rezevi.exe, under Wine.

No WebView2 runtime exists here. `host` checks that without one the program stops with the
fatal text, and then registers a stand-in runtime (standin_webview2.cpp) under the test
prefix's client-state key: our loader finds and calls it, and through it the test drives
the host as the web view would, requesting index.html, sending page messages, asking for a
media range and closing the window. That covers our glue (loader, resource serving, the
message channel, the close rule), not the real web view: real rendering is tried only on
Windows. `dialogs` answers the native pickers and message boxes through Wine's own
dialogs under Xvfb, with xdotool, also the boxes that report a web view's process that ended.

usage: desktop_test.py host|dialogs BRIVO-REZEVI-EXE STANDIN-RUNTIME-DLL UI-DIST-FOLDER
(WINEPREFIX names the test prefix)
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', '..', 'tools'))

PART, EXE, STANDIN, UI_DIST = sys.argv[1:5]
WINE = shutil.which('wine') or 'wine'
ORIGIN = 'https://brivo.example'
CLIENT_STATE = r'HKCU\Software\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
FATAL = 'Brivo Rezevi: the application could not be run: '
WORK = tempfile.mkdtemp(prefix='brivo-win-desktop-')
VERSION = os.environ['BRIVO_VERSION']  # project(VERSION), given by the build


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def media_url(path):
    return ORIGIN + '/media/' + urllib.parse.quote(windows_path(path), safe="-_.!~*'()")


def wine_env(**extra):
    env = dict(os.environ, WINEDEBUG='-all', WINEDLLOVERRIDES='mscoree,mshtml=')
    env.update(extra)
    return env


def register_runtime(folder):
    """Names `folder` as the installed runtime, or removes the record for None."""
    if folder is None:
        subprocess.run([WINE, 'reg', 'delete', CLIENT_STATE, '/f'], env=wine_env(), capture_output=True, timeout=60)
        return
    added = subprocess.run([WINE, 'reg', 'add', CLIENT_STATE, '/v', 'EBWebView', '/t', 'REG_SZ', '/d',
                            windows_path(folder), '/f'], env=wine_env(), capture_output=True, text=True, timeout=60)
    if added.returncode != 0:
        raise AssertionError(f'wine reg add ended with {added.returncode}: {added.stdout}{added.stderr}')


def runtime_folder(version):
    """The stand-in laid out as the runtime's installer lays out a version."""
    folder = os.path.join(WORK, 'runtime', version)
    library = os.path.join(folder, 'EBWebView', 'x64')
    os.makedirs(library, exist_ok=True)
    shutil.copy(STANDIN, os.path.join(library, 'EmbeddedBrowserWebView.dll'))
    return folder


class Run:
    """One start of the program with the stand-in following `steps`."""

    def __init__(self, steps, extra_env=None, timeout=120, during=None):
        name = tempfile.mktemp(prefix='run-', dir=WORK)
        script, self.log_path = name + '.json', name + '.log'
        with open(script, 'w') as out:
            json.dump(steps, out)
        env = wine_env(BRIVO_STANDIN_SCRIPT=windows_path(script), BRIVO_STANDIN_LOG=windows_path(self.log_path),
                       **(extra_env or {}))
        process = subprocess.Popen([WINE, EXE], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL)
        try:
            if during:
                during(self)
            _, stderr = process.communicate(timeout=timeout)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        self.status = process.returncode
        self.stderr = stderr.decode('utf-8', 'replace')
        self.lines = []
        if os.path.exists(self.log_path):
            with open(self.log_path, encoding='utf-8') as log:
                self.lines = [json.loads(line) for line in log if line.strip()]

    def logged(self, key):
        """How many lines the stand-in has logged with `key` so far, while it runs."""
        if not os.path.exists(self.log_path):
            return 0
        # By its text: the stand-in may be writing the last line just now.
        with open(self.log_path, encoding='utf-8') as log:
            return sum(1 for line in log if line.endswith('\n') and line.startswith('{"%s":' % key))

    def first(self, key, **match):
        for line in self.lines:
            if key in line and all(line.get(k) == v for k, v in match.items()):
                return line
        raise AssertionError(f'no {key} {match} in {self.lines}')

    def posted(self):
        return [line['posted'] for line in self.lines if 'posted' in line]

    def answers(self):
        return {post['id']: json.loads(post['answer']) for post in self.posted() if 'id' in post}


def message(call_id, request):
    return {'message': {'id': call_id, 'request': json.dumps(request)}}


def window_place_files():
    """Where the program keeps its window's place: in the test prefix's Roaming AppData."""
    return glob.glob(os.path.join(os.environ['WINEPREFIX'], 'drive_c', 'users', '*', 'AppData', 'Roaming', '*',
                                  'window.json'))


def forget_window_place():
    for path in window_place_files():
        os.remove(path)


class HostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        register_runtime(None)

    @classmethod
    def tearDownClass(cls):
        register_runtime(None)

    # The place a run keeps would otherwise open the next test's window.
    def setUp(self):
        forget_window_place()

    def tearDown(self):
        forget_window_place()

    def test_without_a_usable_runtime_the_program_stops_with_the_fatal_text(self):
        cases = [
            ('none installed', None, {}, 'the Microsoft Edge WebView2 runtime is not installed'),
            ('too old', '85.0.564.40', {}, 'the WebView2 runtime 85.0.564.40 is older than 86.0.616.0'),
            ('refusing', '120.0.2210.91', {'BRIVO_STANDIN_REFUSE': '1'}, 'the WebView2 runtime 120.0.2210.91 refused'),
        ]
        for name, version, env, cause in cases:
            with self.subTest(name):
                register_runtime(runtime_folder(version) if version else None)
                run = Run([], env, timeout=60)
                self.assertNotEqual(run.status, 0)
                self.assertIn(FATAL + cause, run.stderr)
        register_runtime(None)

    def test_the_stand_in_runtime_serves_the_page_answers_messages_and_media_ranges(self):
        register_runtime(runtime_folder('120.0.2210.91'))
        root = os.path.join(WORK, 'lobby')
        os.makedirs(os.path.join(root, 'videos'), exist_ok=True)
        os.makedirs(os.path.join(root, 'images'), exist_ok=True)
        clip_bytes = bytes(range(100))
        clip = os.path.join(root, 'videos', 'clip.mp4')
        with open(clip, 'wb') as out:
            out.write(clip_bytes)
        outside = os.path.join(WORK, 'outside.png')
        with open(outside, 'wb') as out:
            out.write(b'not granted')
        index_copy, slice_copy = os.path.join(WORK, 'index.html'), os.path.join(WORK, 'slice.bin')
        run = Run([
            {'title': True},
            {'request': ORIGIN + '/index.html', 'save': windows_path(index_copy)},
            {'request': ORIGIN + '/assets/missing.js'},
            message(1, {'host': 'version'}),
            message(2, {'command': 'register_play_root_asset_scope', 'args': {'path': windows_path(root)}}),
            {'wait_posts': 2},
            {'request': media_url(clip), 'headers': {'Range': 'bytes=10-19'}, 'save': windows_path(slice_copy)},
            {'request': media_url(clip), 'headers': {'Range': 'bytes=500-'}},
            {'request': media_url(outside)},
            # Another document's message goes unanswered.
            {'message': {'id': 3, 'request': json.dumps({'host': 'version'})}, 'source': 'https://elsewhere.example/'},
            message(4, {'host': 'set_title', 'title': 'lobby — Brivo Rezevi'}),
            {'wait_posts': 3},
            {'title': True},
            {'close': True},
        ])
        self.assertEqual(run.status, 0, run.stderr)
        controller = run.first('controller')['controller']
        self.assertEqual(controller['title'], 'brivo-author')
        # Nothing remembered: four fifths of Xvfb's 1280 x 1024 screen, less the window's frame.
        self.assertTrue(800 <= controller['client'][0] <= 1024 and 600 <= controller['client'][1] <= 819,
                        controller['client'])
        self.assertTrue(run.first('environment')['environment']['user_data'].endswith('\\WebView2'))
        self.assertEqual(run.first('filter')['filter'], ORIGIN + '/*')
        self.assertIn('brivoWebView2', run.first('script')['script'])
        self.assertEqual(run.first('navigate')['navigate'], ORIGIN + '/index.html')

        page = run.first('request', request=ORIGIN + '/index.html')
        self.assertEqual(page['status'], 200)
        with open(os.path.join(UI_DIST, 'index.html'), 'rb') as embedded, open(index_copy, 'rb') as served:
            self.assertEqual(served.read(), embedded.read())
        self.assertEqual(run.first('request', request=ORIGIN + '/assets/missing.js')['status'], 404)

        self.assertEqual(run.answers(), {1: {'ok': VERSION}, 2: {'ok': None}, 4: {'ok': None}})
        ranged = [line for line in run.lines if line.get('request') == media_url(clip)]
        self.assertEqual((ranged[0]['status'], ranged[0]['headers']['Content-Range'], ranged[0]['length']),
                         (206, 'bytes 10-19/100', 10))
        with open(slice_copy, 'rb') as served:
            self.assertEqual(served.read(), clip_bytes[10:20])
        self.assertEqual((ranged[1]['status'], ranged[1]['headers']['Content-Range']), (416, 'bytes */100'))
        self.assertEqual(run.first('request', request=media_url(outside))['status'], 403)

        titles = [line['title'] for line in run.lines if 'title' in line]
        self.assertEqual(titles, ['brivo-author', 'lobby — Brivo Rezevi'])
        # No subscription: the close button closes, without telling the page.
        self.assertNotIn({'event': 'close-requested'}, run.posted())
        run.first('closed')

    def test_the_window_opens_where_it_last_closed_while_a_screen_still_shows_that_place(self):
        register_runtime(runtime_folder('120.0.2210.91'))

        def run_with_place(place):
            if place is not None:
                folder = os.path.dirname(window_place_files()[0])
                with open(os.path.join(folder, 'window.json'), 'w') as out:
                    json.dump(place, out)
            run = Run([{'title': True}, {'close': True}])
            self.assertEqual(run.status, 0, run.stderr)
            [kept] = window_place_files()
            with open(kept) as f:
                return json.load(f), run.first('controller')['controller']['client']

        # Nothing remembered: four fifths of the 1280 x 1024 screen, centred.
        default = {'x': 128, 'y': 102, 'width': 1024, 'height': 819, 'maximized': False}
        kept, _ = run_with_place(None)
        self.assertEqual(kept, default)
        remembered = {'x': 40, 'y': 60, 'width': 700, 'height': 500, 'maximized': False}
        kept, client = run_with_place(remembered)
        self.assertEqual(kept, remembered)
        self.assertTrue(client[0] < 700 and client[1] < 500, client)
        # A place no screen shows any more (a monitor unplugged) is not restored.
        kept, _ = run_with_place(dict(remembered, x=1250))
        self.assertEqual(kept, default)

    def test_a_close_subscription_keeps_the_window_until_the_page_destroys_it(self):
        register_runtime(runtime_folder('120.0.2210.91'))
        run = Run([
            message(1, {'host': 'set_close_subscribed', 'subscribed': True}),
            {'wait_posts': 1},
            {'close': True},
            {'wait_posts': 2},
            {'sleep': 300},
            {'title': True},
            message(2, {'host': 'destroy'}),
        ])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.posted().count({'event': 'close-requested'}), 1)
        self.assertEqual(run.first('title')['title'], 'brivo-author')  # still there after the close request
        self.assertEqual(run.answers()[2], {'ok': None})
        run.first('closed')


def xdotool(*args):
    return subprocess.run(['xdotool', *args], capture_output=True, text=True, timeout=120, check=True).stdout.split()


def find_window(title, timeout=120):
    """The visible window titled `title`, once there. xdotool's own wait gives up at the first
    X error, which a window of the last dialog going away meanwhile raises: ask again."""
    deadline = time.monotonic() + timeout
    while True:
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--name', f'^{title}$'],
                               capture_output=True, text=True, timeout=60).stdout.split()
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise AssertionError(f'no window titled {title!r}')
        time.sleep(0.2)


def answer_dialog(title, *keys, text=None):
    """Waits for the window titled `title`, types `text` into it and presses `keys`."""
    window = find_window(title)
    time.sleep(0.5)  # the dialog takes its focus once drawn
    xdotool('windowfocus', '--sync', window)
    if text is not None:
        xdotool('type', '--delay', '10', text)
    for key in keys:
        xdotool('key', key)


class DialogTest(unittest.TestCase):
    def setUp(self):
        register_runtime(runtime_folder('120.0.2210.91'))

    def tearDown(self):
        register_runtime(None)
        forget_window_place()

    def test_pickers_and_message_boxes_answer_through_the_native_dialogs(self):
        root = os.path.join(WORK, 'lobby')
        os.makedirs(os.path.join(root, 'videos'), exist_ok=True)
        intro = os.path.join(root, 'videos', 'intro.mp4')
        with open(intro, 'wb') as out:
            out.write(b'not really a video')
        pick_folder = {'command': 'pick_play_root_folder', 'args': {}}
        custom = {'yes': 'OK', 'no': 'No', 'cancel': 'Cancel'}

        def author(_run):
            answer_dialog('Select Folder', 'Return', text=windows_path(root))
            answer_dialog('Locate file', 'Return', text=windows_path(intro))
            answer_dialog('Select Folder', 'Escape')
            answer_dialog('Unsaved changes', 'Tab', 'Return')  # the second button
            answer_dialog('Save anyway', 'Return')  # the default, OK
            answer_dialog('playlist.brv changed on disk', 'Tab', 'Return')  # the second of two

        run = Run([
            message(1, pick_folder),
            {'wait_posts': 1},
            message(2, {'command': 'pick_relink_file', 'args': {'playRoot': windows_path(root), 'subfolder': 'videos'}}),
            {'wait_posts': 2},
            message(3, pick_folder),
            {'wait_posts': 3},
            message(4, {'host': 'message_box', 'text': 'Save the changes?', 'title': 'Unsaved changes',
                        'kind': 'warning', 'buttons': custom}),
            {'wait_posts': 4},
            message(5, {'host': 'message_box', 'text': 'Save with warnings?', 'title': 'Save anyway',
                        'buttons': 'OkCancel'}),
            {'wait_posts': 5},
            message(6, {'host': 'message_box', 'text': 'playlist.brv was changed by another program.',
                        'title': 'playlist.brv changed on disk', 'kind': 'warning',
                        'buttons': {'yes': 'Overwrite', 'cancel': 'Keep editing'}}),
            {'wait_posts': 6},
            {'close': True},
        ], timeout=240, during=author)
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(run.answers(), {
            1: {'ok': windows_path(root)},
            2: {'ok': 'videos/intro.mp4'},
            3: {'ok': None},
            4: {'ok': 'No'},
            5: {'ok': 'Ok'},
            6: {'ok': 'Keep editing'},
        })


class PageEndTest(unittest.TestCase):
    """What the author meets when the web view's processes end: boxes answered through Wine's
    own task dialogs under Xvfb."""

    def setUp(self):
        register_runtime(runtime_folder('120.0.2210.91'))

    def tearDown(self):
        register_runtime(None)
        forget_window_place()

    @staticmethod
    def answer_boxes(count, reloads):
        """Presses OK in the box titled "Editor stopped" that each of the first `count` ended
        processes brings. Each box is answered only once the stand-in has reported its end,
        and, where the answer reloads the page, the next only once that reload is under way,
        so a key never goes to the box before, which may still be closing."""
        def wait_for(what, predicate):
            deadline = time.monotonic() + 120
            while not predicate():
                if time.monotonic() > deadline:
                    raise AssertionError('timed out waiting for ' + what)
                time.sleep(0.1)

        def answer(run):
            for box in range(1, count + 1):
                wait_for(f'end {box}', lambda: run.logged('process_failed') >= box)
                answer_dialog('Editor stopped', 'Return')
                if reloads:
                    wait_for(f'reload {box}', lambda: run.logged('navigate') >= box + 1)
        return answer

    def test_a_page_that_ends_again_and_again_soon_after_its_start_stops_the_program(self):
        run = Run([
            {'process_failed': 1},
            {'wait_navigations': 2},
            {'process_failed': 1},
            {'wait_navigations': 3},
            {'process_failed': 1},
        ], timeout=240, during=self.answer_boxes(2, reloads=True))
        self.assertNotEqual(run.status, 0)
        self.assertIn(FATAL + "the web view's process ended 3 times in a row", run.stderr)
        self.assertEqual([line['navigate'] for line in run.lines if 'navigate' in line], [ORIGIN + '/index.html'] * 3)

    def test_a_web_view_that_ends_is_reported_and_the_window_closes(self):
        run = Run([{'process_failed': 0}], timeout=240, during=self.answer_boxes(1, reloads=False))
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(len([line for line in run.lines if 'navigate' in line]), 1)
        run.first('closed')


def stop_wine_server():
    """Ends the prefix's Wine server and every program of it, and waits until it has gone.
    Wine's desktop window belongs to the display of the process that first needed it: a
    server whose desktop was made without a display (the suite's first Wine call has none)
    or on a display that has gone creates no window for anyone."""
    for flag in ('-k', '-w'):
        subprocess.run(['wineserver', flag], env=wine_env(), capture_output=True, timeout=120)


def start_wine_server(deadline_seconds=180):
    """Starts a server of this test's own, on its display, and returns once it takes a
    registry write, as the tests' first step needs. The first call after a restart also
    boots the prefix's session, and one made while the last server's programs are still
    going away can fail: try until a write succeeds, then take the mark away again."""
    stop_wine_server()
    mark = [r'HKCU\Software\BrivoDesktopTest', '/f']
    deadline = time.monotonic() + deadline_seconds
    while True:
        written = subprocess.run([WINE, 'reg', 'add', *mark], env=wine_env(), capture_output=True, text=True,
                                 timeout=deadline_seconds)
        if written.returncode == 0:
            break
        if time.monotonic() > deadline:
            raise RuntimeError(f'the Wine server takes no registry write: {written.returncode} {written.stderr}')
        time.sleep(0.5)
    subprocess.run([WINE, 'reg', 'delete', *mark], env=wine_env(), capture_output=True, timeout=60, check=True)


if __name__ == '__main__':
    from xvfb import start_xvfb
    # Wine makes windows only on a display, even windows nobody looks at.
    xvfb, os.environ['DISPLAY'] = start_xvfb()
    start_wine_server()
    try:
        suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(case)
                                   for case in ([HostTest] if PART == 'host' else [DialogTest, PageEndTest]))
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        sys.exit(0 if result.wasSuccessful() else 1)
    finally:
        # Later tests must not find a desktop on a display that is about to go.
        stop_wine_server()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(WORK, ignore_errors=True)
