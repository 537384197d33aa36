"""Drives the desktop app through WebKitWebDriver: shared by the desktop tests and benchmarks.

The app is the automation build; WebKitWebDriver starts it for a session and hands its one
window to WebDriver as the browsing context.
"""
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

CALL_TIMEOUT = 30  # seconds, for every WebDriver call


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def port_open(port):
    with socket.socket() as s:
        return s.connect_ex(('127.0.0.1', port)) == 0


def children_of(pid):
    found = []
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                with open(f'/proc/{entry}/stat') as stat:
                    fields = stat.read().rsplit(')', 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append((int(entry), fields[0]))
    return found


def process_name(pid):
    try:
        with open(f'/proc/{pid}/comm') as comm:
            return comm.read().strip()
    except OSError:
        return ''


def running(pid):
    try:
        with open(f'/proc/{pid}/stat') as stat:
            return stat.read().rsplit(')', 1)[1].split()[0] != 'Z'
    except OSError:
        return False


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.05)
    raise AssertionError('timed out waiting until ' + what)


def drag_with_x_pointer(driver, x11, source, target):
    """Drags from the middle of the element `source` to the page point `target` with the X
    server's own pointer (`x11`, tools/x11.py), in the app's main window. WebDriver's pointer
    reaches the page only: it starts an HTML drag (dragstart) but never ends it, since the
    drag that follows is the toolkit's own and it watches the real pointer."""
    window = x11.window_with_role('main')
    left, top = x11.origin(window)
    width, height = x11.size(window)
    page = driver.run(
        'if (!window.__drag) {'
        '  document.addEventListener("dragstart", () => { window.__drag.started = true; }, true);'
        '  document.addEventListener("dragover", (e) => { window.__drag.over = [e.clientX, e.clientY]; }, true);'
        '}'
        'window.__drag = {started: false, over: null};'
        'args[0].scrollIntoView({block: "nearest"});'
        'const box = args[0].getBoundingClientRect();'
        'return [box.left + box.width / 2, box.top + box.height / 2, innerWidth, innerHeight];', source)
    # The page fills the window's lower right, below anything the toolkit draws itself.
    x0, y0 = left + width - page[2], top + height - page[3]
    start = (x0 + page[0], y0 + page[1])
    end = (x0 + target[0], y0 + target[1])
    x11.move_pointer(*start)
    x11.press_button(True)
    try:
        for step in range(1, 6):
            x11.move_pointer(start[0] + 4 * step, start[1])
            time.sleep(0.05)
        if not driver.run('for (let i = 0; i < 200 && !window.__drag.started; i++) await new Promise((r) => setTimeout(r, 50));'
                          'return window.__drag.started;'):
            raise AssertionError('the drag did not start')
        for step in range(1, 11):
            x11.move_pointer(start[0] + 20 + (end[0] - start[0] - 20) * step / 10, start[1] + (end[1] - start[1]) * step / 10)
            time.sleep(0.05)
        # Let go only once the page has seen the pointer over the target. The toolkit passes
        # a motion on only after the page answered the one before, and a busy page may leave
        # the last one behind: the pointer stirs by a pixel until it arrives.
        def near(at):
            return at and abs(at[0] - target[0]) <= 2 and abs(at[1] - target[1]) <= 2
        deadline = time.monotonic() + 20
        over, stir = None, 0
        while not near(over) and time.monotonic() < deadline:
            stir ^= 1
            x11.move_pointer(end[0] + stir, end[1])
            over = driver.run('await new Promise((r) => setTimeout(r, 100)); return window.__drag.over;')
        if not near(over):
            raise AssertionError(f'the drag did not reach {target}; the page last saw it at {over}')
    finally:
        x11.press_button(False)


class WebDriver:
    def __init__(self, port, timeout=CALL_TIMEOUT):
        self.base = f'http://127.0.0.1:{port}'
        self.session = None
        self.timeout = timeout

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={'Content-Type': 'application/json'})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout) as response:
                return json.loads(response.read() or b'null').get('value')
        except urllib.error.HTTPError as error:
            raise AssertionError(f'{method} {path}: {error.code} {error.read()[:500]!r}') from None

    def session_call(self, method, path, body=None):
        """A call on the current session: `path` follows /session/{id}."""
        return self.call(method, f'/session/{self.session}{path}', body)

    def start(self, binary, args=()):
        # A script may run as long as a call may wait for it.
        capabilities = {'webkitgtk:browserOptions': {'binary': binary, 'args': list(args)},
                        'timeouts': {'script': self.timeout * 1000}}
        self.session = self.call('POST', '/session', {'capabilities': {'alwaysMatch': capabilities}})['sessionId']

    def run(self, script, *args):
        """Runs an async function body; `done` settles it. Rejections come back as {error}."""
        wrapped = ('const done = arguments[arguments.length - 1];'
                   f'(async (...args) => {{ {script} }})(...Array.from(arguments).slice(0, -1))'
                   '.then((value) => done({value}), (error) => done({error: String(error)}));')
        result = self.session_call('POST', '/execute/async', {'script': wrapped, 'args': list(args)})
        if 'error' in result:
            raise AssertionError('page: ' + result['error'])
        return result.get('value')

    def element(self, using, value):
        """The first element found, as WebDriver's reference to pass to other calls."""
        return self.session_call('POST', '/element', {'using': using, 'value': value})

    def pointer(self, actions):
        """The real pointer: one WebDriver action sequence for the mouse."""
        self.session_call('POST', '/actions', {'actions': [{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'}, 'actions': actions}]})

    def end(self):
        if self.session:
            try:
                self.call('DELETE', f'/session/{self.session}')
            except (AssertionError, OSError):
                pass  # the app may already be gone
            self.session = None


class DesktopSession:
    """WebKitWebDriver and the app it starts for one session, on the current DISPLAY."""

    def __init__(self, automation_app, timeout=CALL_TIMEOUT, env=None, args=()):
        port = free_port()
        self.driver_process = subprocess.Popen(['WebKitWebDriver', f'--port={port}'], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, env=env)
        self.driver = WebDriver(port, timeout)
        self.app = None
        try:
            wait_until(lambda: port_open(port), 10, 'WebKitWebDriver listens')
            self.driver.start(automation_app, args)
            apps = [pid for pid, _ in children_of(self.driver_process.pid)]
            if len(apps) != 1:
                raise AssertionError(f'WebKitWebDriver started {len(apps)} apps, not one')
            self.app = apps[0]
            self.driver.run('while (!window.brivoHost) await new Promise((r) => setTimeout(r, 20)); return true;')
        except BaseException:
            self.end()
            raise

    def end(self):
        self.driver.end()
        self.driver_process.terminate()
        self.driver_process.wait(timeout=10)
        if self.app and running(self.app):
            os.kill(self.app, 9)

    def invoke(self, command, args):
        return self.driver.run('try { return {ok: await window.brivoHost.invoke(args[0], args[1])}; }'
                               ' catch (err) { return {err}; }', command, args)

    def show_start_screen_of(self, root):
        """Makes `root` the last play-root and reloads the page, which shows the start screen
        with its "Open" button; returns once the button is there."""
        answer = self.invoke('set_last_play_root', {'path': root})
        if answer != {'ok': None}:
            raise AssertionError(f'set_last_play_root answered {answer!r}')
        self.driver.session_call('POST', '/refresh', {})
        self.driver.run('const last = () => [...document.querySelectorAll("button")].find((b) => b.textContent === "Open");'
                        'while (!window.brivoHost || !last()) await new Promise((r) => setTimeout(r, 20));'
                        'return true;')

    def open_last_play_root(self, root, ready, prepare=''):
        """Opens `root` from the start screen and waits until the script `ready` holds; the
        script `prepare` runs on the start screen, before the play-root opens. Returns what
        the page shows when `ready` never held, else ''."""
        self.show_start_screen_of(root)
        return self.driver.run(
            prepare + ';'
            'const last = () => [...document.querySelectorAll("button")].find((b) => b.textContent === "Open");'
            'last().click();'
            f'for (let i = 0; i < 300 && !({ready}); i++) await new Promise((r) => setTimeout(r, 50));'
            f'return ({ready}) ? "" : document.body.innerText.slice(0, 500);')
