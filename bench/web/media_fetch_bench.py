#!/usr/bin/env python3
"""A 200 MB file fetched through the browser host's /media/ on one connection, next to its
floor: the same file read with a plain read loop into a buffer. The file is read once
first, so both take it from the page cache. Five alternating rounds; prints each round's
ratio, then the median and spread.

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
        ratios = []
        for round_number in range(ROUNDS):
            floor = read_loop(path, buffer)
            fetched = fetch(url.port, target, buffer)
            ratios.append(fetched / floor)
            print('round %d: /media/ %.0f ms, read loop %.0f ms: %.2fx'
                  % (round_number + 1, fetched * 1000, floor * 1000, ratios[-1]))
        ratios.sort()
        print('200 MB through /media/ / plain read loop: median of %d rounds %.2fx (spread %.2f-%.2fx)'
              % (ROUNDS, ratios[ROUNDS // 2], ratios[0], ratios[-1]))
    finally:
        host.kill()
        host.wait()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(config, ignore_errors=True)


if __name__ == '__main__':
    main()
