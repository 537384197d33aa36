#!/usr/bin/env python3
"""Every ctest entry of the build, the Windows build's included, has a time limit: one
without waits for ever when what it tests hangs.

usage: test_limits_test.py CTEST BUILD-DIR
"""
import json
import subprocess
import sys

ctest, build_dir = sys.argv[1:3]
listing = subprocess.run([ctest, '--show-only=json-v1'], cwd=build_dir, capture_output=True, text=True, check=True,
                         timeout=120)
unlimited = []
for test in json.loads(listing.stdout)['tests']:
    limit = {p['name']: p['value'] for p in test.get('properties', [])}.get('TIMEOUT', 0)
    if not limit > 0:
        unlimited.append(test['name'])
if unlimited:
    sys.exit('ctest entries without a TIMEOUT: ' + ', '.join(unlimited))
