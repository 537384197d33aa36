#!/usr/bin/env python3
"""A 200 MB file fetched through the browser host's /media/ on one connection, next to its
floor: the same file read with a plain read loop into a buffer. The file is read once
first, so both take it from the page cache. For scale, the same bytes also go over a bare
loopback connection from memory, which no HTTP server can beat. Five alternating rounds;
prints each round's ratios, then their medians and spreads.

    bench/web/media_fetch_bench.py build/brivo-rezevi-web
"""

import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import quote, urlsplit

ROUNDS = 5
SIZE = 200 * 1000 * 1000
BUFFER = 1 << 20


def read_loop(path, buffer):
    started = time.perf_counter()
    total = 0
    with open(path, 'rb', buffering=0) as f:
        while True:
            got = f.readinto(buffer)
            if not got:
                break
            total += got
    assert total == SIZE
    return time.perf_counter() - started


def fetch(port, target, buffer):
    started = time.perf_counter()
    with socket.create_connection(('127.0.0.1', port)) as sock:
        sock.sendall(('GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' % target).encode())
        view = memoryview(buffer)
        head = b''
        while b'\r\n\r\n' not in head:
            got = sock.recv_into(view)
            assert got, 'closed before the head'
            head += bytes(view[:got])
        head, _, rest = head.partition(b'\r\n\r\n')
        assert head.startswith(b'HTTP/1.1 200'), head[:100]
        length = int([line for line in head.split(b'\r\n') if line.lower().startswith(b'content-length:')][0]
                     .split(b':')[1])
        assert length == SIZE
        left = length - len(rest)
        while left:
            got = sock.recv_into(view, min(left, len(view)))
            assert got, 'closed in the middle of the body'
            left -= got
    return time.perf_counter() - started


def bare_socket(data, buffer):
    """The bytes sent from memory over a loopback connection and received as fetch() does."""
    listener = socket.create_server(('127.0.0.1', 0))
    sender = threading.Thread(target=lambda: listener.accept()[0].sendall(data))
    sender.start()
    started = time.perf_counter()
    with socket.create_connection(listener.getsockname()) as sock:
        view, left = memoryview(buffer), len(data)
        while left:
            got = sock.recv_into(view, min(left, len(view)))
            assert got
            left -= got
    elapsed = time.perf_counter() - started
    sender.join()
    listener.close()
    return elapsed


def spread(ratios):
    ratios = sorted(ratios)
    return '%.2fx (spread %.2f-%.2fx)' % (ratios[len(ratios) // 2], ratios[0], ratios[-1])


def main():
    binary = sys.argv[1]
    root = tempfile.mkdtemp(prefix='brivo-media-bench-')
    config = tempfile.mkdtemp(prefix='brivo-media-bench-config-')
    path = os.path.join(root, 'videos', 'big.mp4')
    os.makedirs(os.path.dirname(path))
    with open(path, 'wb') as out:
        block = os.urandom(1 << 20)
        for offset in range(0, SIZE, len(block)):
            out.write(block[:min(len(block), SIZE - offset)])
    host = subprocess.Popen([binary, 'serve'], stdout=subprocess.PIPE, env=dict(os.environ, XDG_CONFIG_HOME=config))
    try:
        url = urlsplit(host.stdout.readline().decode().strip())
        token = url.query.split('token=')[1]
        with socket.create_connection(('127.0.0.1', url.port)) as sock:
            body = json.dumps({'command': 'register_play_root_asset_scope', 'args': {'path': root}}).encode()
            sock.sendall(b'POST /ipc?token=%s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %d\r\n\r\n%s'
                         % (token.encode(), len(body), body))
            assert b'{"ok":null}' in sock.recv(4096)
        target = '/media/%s?token=%s' % (quote(path, safe=''), token)
        buffer = bytearray(BUFFER)
        read_loop(path, buffer)  # into the page cache
        with open(path, 'rb') as f:
            data = f.read()
        ratios, socket_ratios = [], []
        for round_number in range(ROUNDS):
            floor = read_loop(path, buffer)
            fetched = fetch(url.port, target, buffer)
            bare = bare_socket(data, buffer)
            ratios.append(fetched / floor)
            socket_ratios.append(fetched / bare)
            print('round %d: /media/ %.0f ms, read loop %.0f ms: %.2fx; bare loopback socket %.0f ms: %.2fx'
                  % (round_number + 1, fetched * 1000, floor * 1000, ratios[-1], bare * 1000, socket_ratios[-1]))
        print('200 MB through /media/ / plain read loop: median of %d rounds %s' % (ROUNDS, spread(ratios)))
        print('200 MB through /media/ / bare loopback socket: median of %d rounds %s' % (ROUNDS, spread(socket_ratios)))
    finally:
        host.kill()
        host.wait()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(config, ignore_errors=True)


if __name__ == '__main__':
    main()
