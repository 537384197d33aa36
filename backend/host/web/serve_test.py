#!/usr/bin/env python3
"""The browser host over raw sockets: hostile and careless clients must neither starve
nor crash it. Usage: serve_test.py BRIVO_REZEVI_WEB, or serve_test.py --wine BRIVO_REZEVI_WEB.EXE
for the Windows build (WINEPREFIX set by the caller)."""

import ctypes
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback
from urllib.parse import quote, urlsplit

ANSWER_WAIT = 10  # seconds a request may take before the host counts as not answering
VERSION = os.environ['BRIVO_VERSION']  # project(VERSION), given by the build
VERSION_ANSWER = json.dumps({'ok': VERSION}, separators=(',', ':'))


class Host:
    def __init__(self, command):
        self.wine = command[0] == 'wine'
        self.config = tempfile.mkdtemp(prefix='brivo-serve-test-config-')
        env = dict(os.environ, XDG_CONFIG_HOME=self.config)
        self.process = subprocess.Popen(command + ['serve'], stdout=subprocess.PIPE, env=env)
        url = urlsplit(self.process.stdout.readline().decode().strip())
        self.port = url.port
        self.token = url.query.split('token=')[1]

    def native(self, path):
        """A path of this machine as the host names it: under Wine, / is drive Z:."""
        return 'Z:' + path.replace('/', '\\') if self.wine else path

    def connect(self):
        sock = socket.create_connection(('127.0.0.1', self.port), timeout=ANSWER_WAIT)
        return sock

    def stop(self):
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.config, ignore_errors=True)


_unread = {}  # bytes received beyond the answer read last, by socket


def read_response(sock, head_only=False):
    """(status, headers with lower-case names, body) of one final answer; interim (1xx)
    answers are skipped, as every HTTP/1.1 client does."""
    data = _unread.pop(sock.fileno(), b'')
    while True:
        while b'\r\n\r\n' not in data:
            chunk = sock.recv(65536)
            if not chunk:
                raise ConnectionError('closed before an answer: %r' % data[:200])
            data += chunk
        head, _, body = data.partition(b'\r\n\r\n')
        if not head.startswith(b'HTTP/1.1 1'):
            break
        data = body
    lines = head.decode('latin-1').split('\r\n')
    status = int(lines[0].split(' ')[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(':')
        headers[name.strip().lower()] = value.strip()
    length = 0 if head_only else int(headers.get('content-length', '0'))
    body = bytearray(body)
    while len(body) < length:
        chunk = sock.recv(1 << 20)
        if not chunk:
            raise ConnectionError('closed in the middle of a body')
        body += chunk
    _unread[sock.fileno()] = bytes(body[length:])
    return status, headers, bytes(body[:length])


def request(method, target, body=b'', headers=None):
    lines = ['%s %s HTTP/1.1' % (method, target), 'Host: 127.0.0.1']
    for name, value in (headers or {}).items():
        lines.append('%s: %s' % (name, value))
    if body or method == 'POST':
        lines.append('Content-Length: %d' % len(body))
    return ('\r\n'.join(lines) + '\r\n\r\n').encode() + body


def closed_by_host(sock):
    """True when the host ends the connection (after discarding what is still sent)."""
    try:
        while sock.recv(65536):
            pass
        return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


def ipc(host, message, sock=None):
    own = sock is None
    sock = sock or host.connect()
    sock.sendall(request('POST', '/ipc?token=' + host.token, json.dumps(message).encode()))
    status, _, body = read_response(sock)
    if own:
        sock.close()
    return status, body.decode()


def pickers_waiting(host):
    sock = host.connect()
    sock.sendall(request('GET', '/__test/pickers?token=' + host.token))
    status, _, body = read_response(sock)
    sock.close()
    assert status == 200, body
    return json.loads(body)['ok']


def wait_for_pickers(host, count, seconds=60):
    """Returns once exactly `count` pickers wait for a choice: they have opened, or those
    whose pages went have cancelled."""
    deadline = time.monotonic() + seconds
    while (waiting := pickers_waiting(host)) != count:
        assert time.monotonic() < deadline, 'pickers waiting: %d, expected %d' % (waiting, count)
        time.sleep(0.05)


def test_refused_requests_are_answered_and_their_connections_closed(host):
    token = host.token
    rows = [
        # label, what is sent (a head may promise more body than is sent), expected status
        ('no token, a huge body that looks like requests',
         b'POST /ipc HTTP/1.1\r\nHost: h\r\nContent-Length: 1073741824\r\n\r\n' + request('GET', '/') * 50000, 403),
        ('request line beyond 16 KiB', request('GET', '/' + 'a' * 20000), 414),
        ('a request line that never ends', b'GET /' + b'a' * (2 << 20), 414),
        ('200 headers', request('GET', '/', headers={'X-H%d' % i: 'v' for i in range(200)}), 431),
        ('body beyond 64 MiB', b'POST /ipc?token=%s HTTP/1.1\r\nHost: h\r\nContent-Length: 67108865\r\n\r\n' % token.encode(),
         413),
        ('chunk beyond 64 MiB',
         b'POST /ipc?token=%s HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n4000001\r\n' % token.encode(),
         413),
        ('unknown transfer coding', request('POST', '/ipc?token=' + token, headers={'Transfer-Encoding': 'gzip'}), 501),
        ('not HTTP', b'HELLO\r\n\r\n', 400),
        # Two programs could read these heads differently: each is refused.
        ('bare CR in a header value', b'GET / HTTP/1.1\r\nHost: h\r\nX-A: 1\rX-B: 2\r\n\r\n', 400),
        ('NUL in a header value', b'GET / HTTP/1.1\r\nHost: h\r\nX-A: 1\x002\r\n\r\n', 400),
        ('no Host', b'GET / HTTP/1.1\r\n\r\n', 400),
        ('two Hosts', b'GET / HTTP/1.1\r\nHost: h\r\nHost: i\r\n\r\n', 400),
        ('two equal lengths', b'POST /ipc?token=%s HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\n{}'
         % token.encode(), 400),
        ('a length and chunks', b'POST /ipc?token=%s HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n'
         b'Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n' % token.encode(), 400),
    ]
    for label, sent, expected in rows:
        sock = host.connect()
        sock.settimeout(5)
        try:
            sock.sendall(sent)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the host may refuse before all of it is sent
        status, headers, _ = read_response(sock)
        assert status == expected, '%s: %d' % (label, status)
        assert headers.get('connection') == 'close', label
        assert closed_by_host(sock), '%s: the connection stays open' % label
        sock.close()
    assert ipc(host, {'host': 'version'}) == (200, VERSION_ANSWER)


def test_slow_clients_and_waiting_pickers_leave_the_host_answering(host):
    slow = []
    for i in range(50):
        sock = host.connect()
        sock.sendall(b'GET / HTTP/1.1\r\nHost: h\r\nX-Slow: ')
        slow.append(sock)
    pickers = []
    for i in range(50):
        sock = host.connect()
        sock.sendall(request('POST', '/ipc?token=' + host.token, b'{"command":"pick_play_root_folder","args":{}}'))
        pickers.append(sock)
    stop = threading.Event()

    def trickle():  # one byte every second on every slow connection
        while not stop.wait(1):
            for sock in slow:
                try:
                    sock.send(b'x')
                except OSError:
                    pass

    trickler = threading.Thread(target=trickle)
    trickler.start()
    try:
        wait_for_pickers(host, 50)
        assert ipc(host, {'host': 'version'}) == (200, VERSION_ANSWER)
        for i in range(50):
            sock = host.connect()
            sock.sendall(request('POST', '/__test/pick?token=' + host.token, json.dumps({'path': '/p%d' % i}).encode()))
            assert read_response(sock)[0] == 200
            sock.close()
        answers = sorted(read_response(sock)[2].decode() for sock in pickers)
        assert answers == sorted('{"ok":"/p%d"}' % i for i in range(50)), answers[:3]
    finally:
        stop.set()
        trickler.join()
        for sock in slow + pickers:
            sock.close()


def test_chunked_bodies_are_read_within_the_limit(host):
    sock = host.connect()
    body = b'{"host":"version"}'
    sock.sendall(b'POST /ipc?token=%s HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n'
                 b'5\r\n%s\r\n%x\r\n%s\r\n0\r\n\r\n' % (host.token.encode(), body[:5], len(body) - 5, body[5:]))
    assert read_response(sock)[::2] == (200, VERSION_ANSWER.encode())
    sock.close()


def test_a_client_that_half_closes_still_gets_its_picker_answer(host):
    picker = host.connect()
    picker.sendall(request('POST', '/ipc?token=' + host.token, b'{"command":"pick_play_root_folder","args":{}}'))
    picker.shutdown(socket.SHUT_WR)
    time.sleep(0.5)  # the host has seen the end of the request before the picker is answered
    sock = host.connect()
    sock.sendall(request('POST', '/__test/pick?token=' + host.token, b'{"path":"/p"}'))
    assert read_response(sock)[0] == 200
    sock.close()
    assert read_response(picker)[::2] == (200, b'{"ok":"/p"}')
    picker.close()


def test_a_picker_whose_page_has_gone_takes_no_answer(host):
    """Pickers asked by connections that were then closed cancel: the next answer goes to
    the picker still waiting, and the closed ones no longer hold threads or hold up the
    media reads."""
    gone = []
    for _ in range(10):
        sock = host.connect()
        sock.sendall(request('POST', '/ipc?token=' + host.token, b'{"command":"pick_play_root_folder","args":{}}'))
        gone.append(sock)
    wait_for_pickers(host, 10)
    for sock in gone:
        sock.close()
    wait_for_pickers(host, 0)
    picker = host.connect()
    picker.sendall(request('POST', '/ipc?token=' + host.token, b'{"command":"pick_play_root_folder","args":{}}'))
    wait_for_pickers(host, 1)
    sock = host.connect()
    sock.sendall(request('POST', '/__test/pick?token=' + host.token, b'{"path":"/wanted"}'))
    assert read_response(sock)[0] == 200
    sock.close()
    assert read_response(picker)[::2] == (200, b'{"ok":"/wanted"}')
    picker.close()
    # A media read, answered from the media queue.
    assert ipc(host, {'command': 'probe_media_duration', 'args': {'filePath': host.native('/nonexistent.mp4')}}) == \
        (200, '{"ok":null}')


def test_answers_leave_without_waiting_for_acknowledgements(host):
    """Nagle's algorithm would hold the second write of an answer until the client's delayed
    acknowledgement: TCP_NODELAY must be set on the host's side of every connection."""
    if host.wine:
        return  # Wine keeps the socket in its server, out of reach of another process
    sock = host.connect()
    assert ipc(host, {'host': 'version'}, sock)[0] == 200
    libc = ctypes.CDLL(None, use_errno=True)
    pidfd = os.pidfd_open(host.process.pid)
    found = None
    try:
        for name in os.listdir('/proc/%d/fd' % host.process.pid):
            fd = libc.syscall(438, pidfd, int(name), 0)  # pidfd_getfd
            if fd < 0:
                continue
            try:
                theirs = socket.socket(fileno=fd)
            except OSError:
                os.close(fd)
                continue
            try:
                if theirs.type == socket.SOCK_STREAM and theirs.getpeername() == sock.getsockname():
                    found = theirs.getsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY)
            except OSError:
                pass
            finally:
                theirs.close()
    finally:
        os.close(pidfd)
        sock.close()
    assert found is not None, 'the host side of the connection was not found'
    assert found != 0, 'TCP_NODELAY is off'


def test_media_ranges_are_the_media_service_s_to_judge(host):
    root = tempfile.mkdtemp(prefix='brivo-serve-test-media-')
    try:
        with open(os.path.join(root, 'clip.mp4'), 'wb') as out:
            out.write(b'0123456789')
        # Its date names it only once it is a second older than the answer: an hour, here.
        os.utime(os.path.join(root, 'clip.mp4'), (time.time() - 3600, time.time() - 3600))
        assert ipc(host, {'command': 'register_play_root_asset_scope', 'args': {'path': host.native(root)}}) == (200, '{"ok":null}')
        target = '/media/%s?token=%s' % (quote(host.native(root + '/clip.mp4'), safe=''), host.token)
        sock = host.connect()
        sock.sendall(request('HEAD', target))
        status, headers, _ = read_response(sock, head_only=True)
        assert (status, headers['content-length']) == (200, '10'), (status, headers)
        etag, date = headers['etag'], headers['last-modified']
        rows = [
            (None, 200, None, b'0123456789'),
            ('bytes=2-4', 206, 'bytes 2-4/10', b'234'),
            ('bytes=-3', 206, 'bytes 7-9/10', b'789'),
            ('items=0-3', 200, None, b'0123456789'),
            ('bytes=abc', 200, None, b'0123456789'),
            ('bytes=5-2', 200, None, b'0123456789'),
            ('bytes=0-1,4-5', 200, None, b'0123456789'),
            ('bytes=20-', 416, 'bytes */10', None),
            # A range of a file that is still the one the client knows; another's whole.
            ({'Range': 'bytes=2-4', 'If-Range': etag}, 206, 'bytes 2-4/10', b'234'),
            ({'Range': 'bytes=2-4', 'If-Range': date}, 206, 'bytes 2-4/10', b'234'),
            ({'Range': 'bytes=2-4', 'If-Range': '"another"'}, 200, None, b'0123456789'),
        ]
        for range_header, status, content_range, body in rows:
            headers = range_header if isinstance(range_header, dict) else {'Range': range_header} if range_header else {}
            sock.sendall(request('GET', target, headers=headers))
            got_status, headers, got_body = read_response(sock)
            assert (got_status, headers.get('content-range')) == (status, content_range), (range_header, got_status,
                                                                                          headers)
            if body is not None:
                assert got_body == body, (range_header, got_body)
        # A media file is read, never written or removed here; the connection stays usable.
        for method in ('PUT', 'DELETE', 'POST'):
            sock.sendall(request(method, target, body=b'x'))
            got_status, headers, _ = read_response(sock)
            assert (got_status, headers.get('allow')) == (405, 'GET, HEAD'), (method, got_status, headers)
        assert os.path.getsize(os.path.join(root, 'clip.mp4')) == 10
        sock.sendall(request('GET', target, headers={'Range': 'bytes=0-1'}))
        assert read_response(sock)[0] == 206
        sock.close()
    finally:
        shutil.rmtree(root)


def test_a_request_pipelined_behind_a_large_answer_is_answered(host):
    root = tempfile.mkdtemp(prefix='brivo-serve-test-media-')
    try:
        big = bytes(range(256)) * (30 * 4096)  # 30 MiB
        with open(os.path.join(root, 'big.mp4'), 'wb') as out:
            out.write(big)
        assert ipc(host, {'command': 'register_play_root_asset_scope', 'args': {'path': host.native(root)}})[0] == 200
        target = '/media/%s?token=%s' % (quote(host.native(root + '/big.mp4'), safe=''), host.token)
        # A small receive buffer keeps most of the answer waiting in the host while the
        # next request has already arrived.
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        sock.settimeout(ANSWER_WAIT)
        sock.connect(('127.0.0.1', host.port))
        sock.sendall(request('GET', target) + request('POST', '/ipc?token=' + host.token, b'{"host":"version"}'))
        status, _, body = read_response(sock)
        assert status == 200 and body == big, (status, len(body))
        assert read_response(sock)[::2] == (200, VERSION_ANSWER.encode())
        sock.close()
    finally:
        shutil.rmtree(root)


def test_deep_values_in_requests_are_answered(host):
    deep = '[' * 1000000 + ']' * 1000000
    sock = host.connect()
    sock.sendall(request('POST', '/ipc?token=' + host.token,
                         ('{"command":"save_playlist_file","args":{"playRoot":"/plays/r","playlist":' + deep +
                          ',"authoredWith":"t"}}').encode()))
    status, _, body = read_response(sock)
    assert status == 200 and body.startswith(b'{"err":"invalid args `playlist`'), body[:200]
    sock.sendall(request('POST', '/__test/pick?token=' + host.token,
                         ('{"x":' + deep + ',"a":1,"b":2}').encode()))
    assert read_response(sock)[0] == 400
    sock.close()
    assert ipc(host, {'host': 'version'}) == (200, VERSION_ANSWER)


def main():
    command = ['wine', sys.argv[2]] if sys.argv[1] == '--wine' else [sys.argv[1]]
    failures = 0
    tests = [value for name, value in sorted(globals().items()) if name.startswith('test_')]
    for test in tests:
        host = Host(command)
        try:
            test(host)
            print('ok   ', test.__name__)
        except Exception:
            failures += 1
            print('FAIL ', test.__name__)
            traceback.print_exc()
        finally:
            host.stop()
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
