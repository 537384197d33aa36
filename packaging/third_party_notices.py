#!/usr/bin/env python3
"""Writes the third-party notices of one package from packaging/third_party.json.

usage: third_party_notices.py linux|windows SOURCE-ROOT PRODUCT-NAME VERSION OUT

Licence texts are read from the build machine (Debian's copyright files, the UI's
node_modules) and from the repository. A text that cannot be found, or an npm package that
the UI ships without an entry in the list, stops the build: a package must never go out
with a notice missing.
"""
import json
import sys
from pathlib import Path

PACKAGES = {'linux': 'the Debian package', 'windows': 'the Windows archive'}


def shipped_npm_packages(source_root):
    """The npm packages the UI's bundle may hold: everything the lock file does not mark
    as a development tool. Type declarations hold no code."""
    lock = json.loads((source_root / 'ui' / 'package-lock.json').read_text())
    names = set()
    for path, entry in lock.get('packages', {}).items():
        if not path or entry.get('dev') or entry.get('devOptional'):
            continue
        name = path.rsplit('node_modules/', 1)[-1]
        if not name.startswith('@types/'):
            names.add(name)
    return names


def licence_text(source, source_root):
    kind, _, name = source.partition(':')
    if kind == 'debian':
        candidates = [Path('/usr/share/doc') / name / 'copyright']
    elif kind == 'common':
        candidates = [Path('/usr/share/common-licenses') / name]
    elif kind == 'repo':
        candidates = [source_root / name]
    elif kind == 'npm':
        folder = source_root / 'ui' / 'node_modules' / name
        candidates = sorted(p for p in folder.glob('*') if p.name.lower().startswith(('license', 'licence')))
    else:
        raise SystemExit(f'third_party.json: unknown licence source {source!r}')
    for candidate in candidates:
        if candidate.is_file():
            return candidate.read_text(encoding='utf-8', errors='replace').strip('\n')
    raise SystemExit(f'third_party.json: no licence text at {source!r} (looked for {", ".join(map(str, candidates)) or name})')


def notices(target, source_root, product, version):
    listing = json.loads((source_root / 'packaging' / 'third_party.json').read_text())['libraries']
    listed_npm = {name for entry in listing for name in entry.get('npm', [])}
    unlisted = sorted(shipped_npm_packages(source_root) - listed_npm)
    if unlisted:
        raise SystemExit('packaging/third_party.json lists no notice for the UI\'s npm packages: ' + ', '.join(unlisted))
    chosen = [entry for entry in listing if target in entry['in']]
    lines = [f'{product} {version}: third-party notices for {PACKAGES[target]}', '',
             f'{product} is built with the libraries below. Each is used under the licence named beside it;',
             'the licence texts and copyright notices follow the list.', '']
    for number, entry in enumerate(chosen, 1):
        how = f'compiled into {product}' if entry['bundled'] else 'linked from Debian\'s shared libraries'
        lines.append(f'{number:2}. {entry["name"]}: {entry["license"]}; {how}. {entry["url"]}')
    printed = {}
    for number, entry in enumerate(chosen, 1):
        lines += ['', '=' * 78, f'{number}. {entry["name"]} ({entry["license"]})', '=' * 78, '']
        if 'copyright' in entry:
            lines += [f'Its copyright holders are listed in {entry["copyright"]}, installed with it.', '']
        source = entry['text']
        if source in printed:
            lines.append(f'The same text as {printed[source]} above.')
            continue
        printed[source] = number
        lines.append(licence_text(source, source_root))
    return '\n'.join(lines) + '\n'


def main(argv):
    if len(argv) != 5 or argv[0] not in PACKAGES:
        print(__doc__, file=sys.stderr)
        return 2
    target, source_root, product, version, out = argv[0], Path(argv[1]), argv[2], argv[3], Path(argv[4])
    text = notices(target, source_root, product, version)
    if target == 'windows':
        text = text.replace('\n', '\r\n')  # Notepad of older Windows shows one long line otherwise
    out.write_bytes(text.encode('utf-8'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
