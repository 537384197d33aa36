#!/usr/bin/env python3
"""The open sequence of a play-root (picker, validate, scan, remember, grant, load) sent to
the browser host on one kept-alive connection, as a browser sends it, next to its floor:
the same calls each on a fresh connection, which no acknowledgement delay can hold up.
Five alternating rounds; prints each round's ratio, then the median and spread.

    bench/web/open_sequence_bench.py build/brivo-rezevi-web
"""

import http.client
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from urllib.parse import urlsplit

ROUNDS = 5
SEQUENCES = 10  # per round and way
ITEMS = 200


def make_play_root():
    root = tempfile.mkdtemp(prefix='brivo-open-bench-')
    os.makedirs(os.path.join(root, 'videos'))
    os.makedirs(os.path.join(root, 'images'))
    items = []
    for i in range(ITEMS):
        open(os.path.join(root, 'videos', 'clip%d.mp4' % i), 'w').close()
        items.append({'type': 'video', 'id': 'clip%d.mp4' % i, 'file': 'videos/clip%d.mp4' % i,
                      'next': 'clip%d.mp4' % ((i + 1) % ITEMS)})
    open(os.path.join(root, 'images', 'logo.png'), 'w').close()
    with open(os.path.join(root, 'playlist.brv'), 'w') as out:
        json.dump({'play_start': 'clip0.mp4', 'media_path': '.', 'playlist': items}, out)
    return root


def main():
    binary = sys.argv[1]
    root = make_play_root()
    config = tempfile.mkdtemp(prefix='brivo-open-bench-config-')
    host = subprocess.Popen([binary, 'serve'], stdout=subprocess.PIPE,
                            env=dict(os.environ, XDG_CONFIG_HOME=config))
    try:
        url = urlsplit(host.stdout.readline().decode().strip())
        token = url.query.split('token=')[1]
        calls = [
            ('pick_play_root_folder', {}),
            ('validate_play_root', {'path': root}),
            ('scan_play_root', {'path': root}),
            ('set_last_play_root', {'path': root}),
            ('register_play_root_asset_scope', {'path': root}),
            ('load_playlist_file', {'playRoot': root}),
        ]

        def post(connection, target, body):
            connection.request('POST', target + '?token=' + token, body=json.dumps(body).encode(),
                               headers={'Content-Type': 'application/json'})
            response = connection.getresponse()
            answer = response.read()
            assert response.status == 200, (target, response.status, answer[:200])
            return answer

        def sequence(connection_for_call):
            started = time.perf_counter()
            for command, args in calls:
                if command == 'pick_play_root_folder':
                    post(connection_for_call(), '/__test/pick', {'path': root})
                answer = post(connection_for_call(), '/ipc', {'command': command, 'args': args})
                assert answer.startswith(b'{"ok"'), answer[:200]
            return time.perf_counter() - started

        def fresh():
            return http.client.HTTPConnection('127.0.0.1', url.port)

        ratios = []
        for round_number in range(ROUNDS):
            floor = statistics.median(sequence(fresh) for _ in range(SEQUENCES))
            kept = http.client.HTTPConnection('127.0.0.1', url.port)
            kept_alive = statistics.median(sequence(lambda: kept) for _ in range(SEQUENCES))
            kept.close()
            ratios.append(kept_alive / floor)
            print('round %d: kept-alive %.1f ms, fresh connections %.1f ms per sequence: %.2fx'
                  % (round_number + 1, kept_alive * 1000, floor * 1000, ratios[-1]))
        ratios.sort()
        print('open sequence on one kept-alive connection / fresh connections: median of %d rounds %.2fx '
              '(spread %.2f-%.2fx)' % (ROUNDS, ratios[ROUNDS // 2], ratios[0], ratios[-1]))
    finally:
        host.kill()
        host.wait()
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(config, ignore_errors=True)


if __name__ == '__main__':
    main()
